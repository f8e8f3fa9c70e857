/*
 * Opens a lock file in the folder, tries an exclusive flock on it, and hands the descriptor to an
 * object whose destructor closes it.
 */
#include "desktop/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace desktop {
namespace {

constexpr const char* kLockFileName = "pomeline.lock";

} // namespace

DataFolderLock::Outcome DataFolderLock::take(const std::string& folder, std::unique_ptr<DataFolderLock>& lock,
                                             std::string& problem) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = (std::filesystem::path(folder) / kLockFileName).string();
    // Without O_CLOEXEC, a program started from this process could inherit the descriptor and keep
    // the lock after the game exits.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        problem = "cannot open " + path + ": " + std::strerror(errno);
        return Outcome::Unavailable;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        const int reason = errno;
        ::close(descriptor);
        // A second take within this process also ends here, since flock belongs to each separate
        // open.
        if (reason == EWOULDBLOCK) {
            problem = path + " is locked by another process";
            return Outcome::HeldByAnotherCopy;
        }
        problem = "cannot lock " + path + ": " + std::strerror(reason);
        return Outcome::Unavailable;
    }
    lock.reset(new DataFolderLock(descriptor, path));
    return Outcome::Taken;
}

// Closing releases the lock; the file stays on disk.
DataFolderLock::~DataFolderLock() { ::close(descriptor_); }

} // namespace desktop
