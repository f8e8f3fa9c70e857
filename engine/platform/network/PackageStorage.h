#pragma once
// The downloaded package on disk. Every version lives complete in a folder of
// its own inside the storage folder; the small pointer file "current" names
// the one in use. A new version is assembled beside the storage folder,
// renamed into it whole, and only then does the pointer change, by an atomic
// rename: a crash at any moment leaves either the old version or the new one
// in use, never a mix. Versions no longer named are removed later, when
// nothing reads them any more. Internal to the network module.

#include <string>

namespace engine {

class PackageStorage {
public:
    /// `storagePath` ends with '/'.
    explicit PackageStorage(std::string storagePath) : storagePath_(std::move(storagePath)) {}

    /// The folder of the version in use (ends with '/'); empty when there is none.
    std::string currentFolder() const;

    /// Moves the complete version in `assembledFolder` into the storage
    /// folder as `name`, puts all of it on disk and then makes it the one in
    /// use. False (with `error`) leaves the version in use as it was.
    bool install(const std::string& assembledFolder, const std::string& name, std::string& error) const;

    /// Removes everything in the storage folder but the pointer and the
    /// version in use: older versions, and files of an earlier layout.
    void removeUnused() const;

    /// A folder name for a version: its number and a digest of its manifest.
    static std::string folderNameFor(const std::string& version, const std::string& manifestText);
    /// folderNameFor(), or another name when that one is in use (the version
    /// in use assembled again with files it lacked).
    std::string unusedFolderNameFor(const std::string& version, const std::string& manifestText) const;

private:
    std::string pointerPath() const { return storagePath_ + "current"; }
    std::string currentName() const;

    std::string storagePath_;
};

} // namespace engine
