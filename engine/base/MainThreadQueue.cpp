/*
 * Carries closures from worker threads to the main thread: post appends under the lock and wakes a
 * waiter, and runPending takes the whole batch and runs it unlocked.
 */
#include "engine/base/MainThreadQueue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::getInstance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(task));
    }
    posted_.notify_one();
}

bool MainThreadQueue::waitForPending(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [this] { return !pending_.empty(); });
}

std::size_t MainThreadQueue::runPending() {
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return 0;
        // Emptying pending_ before the lock is dropped lets a running task call post without
        // deadlocking or disturbing the loop over running_.
        running_.swap(pending_);
    }
    const std::size_t count = running_.size();
    for (auto& task : running_) task();
    running_.clear();
    return count;
}

std::size_t MainThreadQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

} // namespace engine
