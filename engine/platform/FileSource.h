#pragma once
// Where FileUtils reads the resources it finds: the file system on a PC; on
// Android a source over the APK's assets (AAssetManager) drops in, falling
// back to the file system for the writable path (the downloaded package).
// FileUtils builds full paths from its search paths and asks the source
// whether each is a file and for its bytes. Callable from any thread.

#include <optional>
#include <string>

namespace engine {

class FileSource {
public:
    virtual ~FileSource() = default;
    /// Whether `path` names a file that can be read.
    virtual bool isFile(const std::string& path) const = 0;
    /// The whole file; nothing when it is missing or cannot be read.
    virtual std::optional<std::string> read(const std::string& path) const = 0;
};

/// The file system: paths are the operating system's.
class FileSystemSource : public FileSource {
public:
    bool isFile(const std::string& path) const override;
    std::optional<std::string> read(const std::string& path) const override;
};

} // namespace engine
