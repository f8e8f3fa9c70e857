/*
 * Maps resource names to full paths and reads them through source_, and writes files directly with
 * POSIX calls. A lookup tries searchPaths_ in order, resolving each against resourceRoot_, and the
 * first candidate the source accepts wins. Writing bypasses both the search paths and the source,
 * and takes a full path, normally one built from getWritablePath().
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/FileSource.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

// write() may accept only part of the data, so the loop advances by what was taken. A call
// interrupted by a signal is repeated instead of counted as a failure.
bool writeAll(int descriptor, std::string_view content) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// A rename is recorded in the folder, which syncing the file itself does not cover. Failure is
// ignored here because the new content is already in place.
void syncFolderOf(const std::string& fullPath) {
    const std::string folder = fs::path(fullPath).parent_path().string();
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

} // namespace

FileUtils::FileUtils() : source_(std::make_shared<FileSystemSource>()), resourceRoot_("."), searchPaths_{""} {}

void FileUtils::setFileSource(std::shared_ptr<const FileSource> source) {
    source_ = source ? std::move(source) : std::make_shared<FileSystemSource>();
}

FileUtils& FileUtils::getInstance() {
    static FileUtils fileUtils;
    return fileUtils;
}

void FileUtils::setResourceRoot(std::string root) { resourceRoot_ = std::move(root); }

void FileUtils::setSearchPaths(std::vector<std::string> paths) { searchPaths_ = std::move(paths); }

void FileUtils::addSearchPath(std::string path, bool front) {
    // Erasing before inserting is what moves a known path, and it also drops duplicates given to
    // setSearchPaths().
    std::erase(searchPaths_, path);
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), std::move(path));
    } else {
        searchPaths_.push_back(std::move(path));
    }
}

void FileUtils::removeSearchPath(const std::string& path) { std::erase(searchPaths_, path); }

// With the root "game", "res" becomes "game/res/", an empty path becomes "game/", and "/data"
// ignores the root and becomes "/data/".
std::string FileUtils::resolveSearchPath(const std::string& path) const {
    if (!path.empty() && path.front() == '/') return withTrailingSlash(path);
    if (path.empty()) return withTrailingSlash(resourceRoot_);
    return withTrailingSlash(withTrailingSlash(resourceRoot_) + path);
}

std::string FileUtils::fullPathForFilename(std::string_view filename) const {
    if (filename.empty()) return {};
    const std::string name(filename);
    // Absolute names bypass the search paths, so no override applies to them.
    if (name.front() == '/') return source_->isFile(name) ? name : std::string{};
    for (const std::string& searchPath : searchPaths_) {
        std::string candidate = resolveSearchPath(searchPath) + name;
        if (source_->isFile(candidate)) return candidate;
    }
    return {};
}

bool FileUtils::isFileExist(std::string_view filename) const { return !fullPathForFilename(filename).empty(); }

std::string FileUtils::getStringFromFile(std::string_view filename) const {
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) return {};
    std::optional<std::string> content = source_->read(path);
    if (!content) {
        logWarning("cannot read " + path);
        return {};
    }
    return std::move(*content);
}

std::vector<std::uint8_t> FileUtils::getDataFromFile(std::string_view filename) const {
    const std::string text = getStringFromFile(filename);
    return {text.begin(), text.end()};
}

std::string FileUtils::getWritablePath() const {
    std::string path = writablePath_;
    if (path.empty()) path = withTrailingSlash(fs::temp_directory_path().string()) + "pomeline/";
    std::error_code error;
    // A failure to create the folder is not reported here; the path is returned anyway and a later
    // write to it fails.
    fs::create_directories(path, error);
    return path;
}

void FileUtils::setWritablePath(std::string path) { writablePath_ = withTrailingSlash(std::move(path)); }

bool FileUtils::writeFileAtomically(const std::string& fullPath, std::string_view content) const {
    std::error_code error;
    const fs::path parent = fs::path(fullPath).parent_path();
    if (!parent.empty()) fs::create_directories(parent, error);
    // The temporary file sits in the target's folder because rename() cannot move a file between
    // file systems.
    const std::string temporary = fullPath + ".tmp";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        logError("cannot write " + temporary + ": " + std::strerror(errno));
        return false;
    }
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    const bool written = writeAll(descriptor, content) && ::fsync(descriptor) == 0;
    // close() may overwrite errno, so the cause of a failed write is saved first.
    const int savedErrno = errno;
    ::close(descriptor);
    // rename() swaps the file in one step, so readers find either the old content or all of the
    // new. If either stage fails, the old file is untouched and the temporary one is deleted.
    if (!written || ::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        logError("cannot write " + fullPath + ": " + std::strerror(written ? errno : savedErrno));
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolderOf(fullPath);
    return true;
}

} // namespace engine
