#pragma once
// A lock on the game's data folder, held for as long as the object lives, so
// two copies of the game never play on one folder side by side (each would
// overwrite the other's progress). It is the kernel's lock (flock) on a file
// in the folder, so a copy that crashes or is killed leaves no stale lock.

#include <memory>
#include <string>

namespace desktop {

class DataFolderLock {
public:
    enum class Outcome {
        /// This process holds the folder now.
        Taken,
        /// Another process holds it.
        HeldByAnotherCopy,
        /// The lock file cannot be made (a read-only folder, say): the game runs unguarded.
        Unavailable,
    };

    /// Takes the lock on `folder` (created when missing) without waiting.
    /// `lock` holds it when the outcome is Taken; `problem` says why not otherwise.
    static Outcome take(const std::string& folder, std::unique_ptr<DataFolderLock>& lock, std::string& problem);

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    /// The file whose lock is held.
    const std::string& getPath() const { return path_; }

private:
    DataFolderLock(int descriptor, std::string path) : descriptor_(descriptor), path_(std::move(path)) {}

    int descriptor_;
    std::string path_;
};

} // namespace desktop
