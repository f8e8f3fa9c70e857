#pragma once
// Resource lookup and file access.
//
// Resources are found through an ordered list of search paths: an earlier
// path overrides a later one ("res_en" before "res"). Relative search paths
// are taken from the resource root (the folder that holds "res", set by the
// host). A missing file reads as empty. Everything the game writes goes to
// the writable path, which always ends with '/'. Resources are read through
// a file source (FileSource.h): the file system unless the host installs
// another (the APK's assets on Android).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FileSource;

class FileUtils {
public:
    static FileUtils& getInstance();

    /// Where files are found and read; null restores the file system. Set before the game starts.
    void setFileSource(std::shared_ptr<const FileSource> source);
    const FileSource& getFileSource() const { return *source_; }

    /// Folder that relative search paths are resolved against.
    void setResourceRoot(std::string root);
    const std::string& getResourceRoot() const { return resourceRoot_; }

    void setSearchPaths(std::vector<std::string> paths);
    /// Appends `path`, or puts it first when `front` is true. A path already present moves.
    void addSearchPath(std::string path, bool front = false);
    /// Removes `path` from the search paths; nothing when it is not there.
    void removeSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    /// Full path of the first search path holding `filename`; an absolute
    /// name is returned as it is when it exists. Empty when nothing matches.
    std::string fullPathForFilename(std::string_view filename) const;
    bool isFileExist(std::string_view filename) const;

    /// The whole file, or empty when it is missing or unreadable.
    std::string getStringFromFile(std::string_view filename) const;
    std::vector<std::uint8_t> getDataFromFile(std::string_view filename) const;

    /// The folder for everything the game writes; created on demand. Ends with '/'.
    std::string getWritablePath() const;
    void setWritablePath(std::string path);

    /// Writes `content` to `fullPath` atomically: a temporary file beside it,
    /// flushed to disk, then renamed into place. Creates missing folders.
    bool writeFileAtomically(const std::string& fullPath, std::string_view content) const;

    /// Says that files already read may have changed on disk (the layout previewer after an
    /// edit): whoever keeps decoded files compares this count and reads them again.
    void markFilesChanged() { ++filesGeneration_; }
    std::uint64_t getFilesGeneration() const { return filesGeneration_; }

private:
    FileUtils();
    std::string resolveSearchPath(const std::string& path) const;

    std::shared_ptr<const FileSource> source_;
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    std::uint64_t filesGeneration_ = 0;
};

} // namespace engine
