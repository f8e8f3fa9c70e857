#include "engine/platform/network/DiskSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace engine {
namespace {

// Enough flushes in flight for the disk's queue and the journal's group commit; more only
// costs threads.
constexpr std::size_t mostThreads = 8;

// 0 when `target` is on disk, else the errno that says why not.
int syncOne(const SyncTarget& target) {
    const int descriptor = ::open(target.path.c_str(), O_RDONLY | O_CLOEXEC | (target.folder ? O_DIRECTORY : 0));
    if (descriptor < 0) return errno;
    const int result = ::fsync(descriptor) == 0 ? 0 : errno;
    ::close(descriptor);
    return result;
}

} // namespace

bool addTree(const std::string& root, std::vector<SyncTarget>& targets) {
    targets.push_back({root, true});
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        std::error_code typeError;
        if (it->is_symlink(typeError)) continue;
        if (it->is_directory(typeError)) {
            targets.push_back({it->path().string(), true});
        } else if (it->is_regular_file(typeError)) {
            targets.push_back({it->path().string(), false});
        }
    }
    return !error;
}

bool syncTogether(const std::vector<SyncTarget>& targets) {
    std::atomic<std::size_t> next{0};
    std::atomic<int> firstError{0};
    const auto work = [&] {
        for (std::size_t index = next++; index < targets.size(); index = next++) {
            int expected = 0;
            if (const int error = syncOne(targets[index]); error != 0)
                firstError.compare_exchange_strong(expected, error);
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t threads = std::min(targets.size(), mostThreads);
    try {
        for (std::size_t i = 1; i < threads; ++i)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones there are do all the flushing.
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (firstError != 0) errno = firstError;
    return firstError == 0;
}

} // namespace engine
