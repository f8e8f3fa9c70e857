#pragma once
// Work handed to the main thread by worker threads (HTTP replies, download
// events). The Director runs the queue at the start of every frame, so game
// code only ever sees results on the main thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    static MainThreadQueue& getInstance();

    /// Safe from any thread.
    void post(std::function<void()> task);
    /// Main thread: runs the tasks posted before the call, in posting order;
    /// tasks they post wait for the next call. Returns how many ran.
    std::size_t runPending();
    std::size_t pendingCount() const;
    /// Blocks until a task is pending or `timeout` passed (for loops that have nothing to do
    /// but wait for workers); whether one is pending.
    bool waitForPending(std::chrono::milliseconds timeout);

private:
    MainThreadQueue() = default;

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

} // namespace engine
