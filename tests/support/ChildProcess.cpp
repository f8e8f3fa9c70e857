/*
 * Forks children that work under conditions of their own and report back through an exit status or
 * a pipe. A pipe carries one byte when a child has reached its state, and its closing tells the
 * other side that the process ended or should end. The mount helpers change the namespace of the
 * process that calls them, so they belong in a child's body, with the remount after the mount.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace testing_support {

int runInChild(const std::function<void()>& body) {
    // Buffered output would otherwise be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        body();
        std::fflush(nullptr);
        // _exit skips the exit handlers and static destructors inherited from the parent. A
        // failure the test recorded before the fork is copied too and also gives 1.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void skipChild(const std::string& why) {
    std::printf("skipped in the child: %s\n", why.c_str());
    std::fflush(nullptr);
    _exit(kChildSkipped);
}

pid_t forkWhenReady(const std::function<void(const std::function<void()>& ready)>& body) {
    int readyPipe[2];
    if (pipe(readyPipe) != 0) return -1;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(readyPipe[0]);
        body([&] {
            const char ready = 1;
            // The descriptor becomes -1 after the first call, so a repeated call writes nothing.
            if (readyPipe[1] >= 0 && write(readyPipe[1], &ready, 1) == 1) close(readyPipe[1]);
            readyPipe[1] = -1;
        });
        _exit(1);
    }
    // While the parent kept its own write end open, the read below would never see the end of the
    // pipe if the child died early.
    close(readyPipe[1]);
    char ready = 0;
    const bool started = child > 0 && read(readyPipe[0], &ready, 1) == 1;
    close(readyPipe[0]);
    if (started) return child;
    if (child > 0) waitpid(child, nullptr, 0);
    return -1;
}

namespace {

bool writeFile(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    return static_cast<bool>(file.flush());
}

bool enterPrivateMountNamespace() {
    if (unshare(CLONE_NEWNS) != 0) {
        // Not privileged: a user namespace of its own maps this user to root.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        // The ids were read before this call because inside a new user namespace they show as the
        // overflow id until the maps are written.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // The kernel refuses an unprivileged gid_map until setgroups is denied. For user 1000 the
        // uid map then reads "0 1000 1".
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return false;
        }
    }
    // Nothing mounted here may reach the machine's own namespace.
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace

bool mountPrivateTmpfs(const std::string& folder, std::size_t bytes) {
    if (!enterPrivateMountNamespace()) return false;
    const std::string options = "size=" + std::to_string(bytes);
    return mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool remountReadOnly(const std::string& folder) {
    return mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

SqliteWriteLockHolder::SqliteWriteLockHolder(const std::string& databasePath) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    std::fflush(nullptr);
    child_ = fork();
    if (child_ == 0) {
        close(ready[0]);
        close(release[1]);
        sqlite3* database = nullptr;
        char held = 0;
        // BEGIN IMMEDIATE takes the write lock at once instead of at the first write.
        if (sqlite3_open(databasePath.c_str(), &database) == SQLITE_OK &&
            sqlite3_exec(database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            held = 1;
        }
        if (write(ready[1], &held, 1) != 1) _exit(1);
        char unused = 0;
        // Blocks until the parent closes its end, which makes read return 0. A negative result,
        // such as an interrupted call, is tried again.
        while (read(release[0], &unused, 1) < 0) {
        }
        sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(database);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char held = 0;
    holding_ = child_ > 0 && read(ready[0], &held, 1) == 1 && held == 1;
    close(ready[0]);
}

SqliteWriteLockHolder::~SqliteWriteLockHolder() {
    // Closing the pipe lets the child roll back, and waiting for it means the lock is gone before
    // the destructor returns.
    if (release_ >= 0) close(release_);
    if (child_ > 0) waitpid(child_, nullptr, 0);
}

} // namespace testing_support
