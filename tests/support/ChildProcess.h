#pragma once
// Runs part of a test in a forked child, for conditions that must not touch
// the test process: a lowered file-size limit, a private tiny file system,
// a second process holding a lock. GoogleTest failures in the child are
// printed there and turn into its exit status.

#include <sys/types.h>

#include <functional>
#include <string>

namespace testing_support {

/// Exit status of a child that could not set up its condition on this machine.
inline constexpr int kChildSkipped = 77;

/// Runs `body` in a child process and returns its exit status: 0 when the
/// body finished without a failure, 1 after a failure, kChildSkipped when the
/// body called skipChild(), -1 when the child died from a signal.
int runInChild(const std::function<void()>& body);
[[noreturn]] void skipChild(const std::string& why);

/// Forks a child running `body`, which never returns and calls `ready` once
/// (after its first complete save, say); returns the child's id once it has,
/// so a busy machine cannot make the parent kill it before it got going.
/// -1 when the child could not start or ended first.
pid_t forkWhenReady(const std::function<void(const std::function<void()>& ready)>& body);

/// In a child only: mounts a fresh tmpfs of `bytes` over `folder`, visible to
/// this process alone (a private mount namespace, unprivileged when the
/// kernel allows user namespaces). False when the machine does not allow it.
bool mountPrivateTmpfs(const std::string& folder, std::size_t bytes);
/// In a child only: makes the private tmpfs at `folder` read-only.
bool remountReadOnly(const std::string& folder);

/// A second process holding the write lock of an SQLite database until destroyed.
class SqliteWriteLockHolder {
public:
    explicit SqliteWriteLockHolder(const std::string& databasePath);
    ~SqliteWriteLockHolder();
    SqliteWriteLockHolder(const SqliteWriteLockHolder&) = delete;
    SqliteWriteLockHolder& operator=(const SqliteWriteLockHolder&) = delete;
    /// True once the other process holds the lock.
    bool holding() const { return holding_; }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

} // namespace testing_support
