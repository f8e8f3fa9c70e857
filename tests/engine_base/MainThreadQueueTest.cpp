// The main-thread queue's wait: a main thread with nothing to do sleeps until
// a worker posts, and wakes for that post.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/base/MainThreadQueue.h"

namespace {

using namespace std::chrono_literals;

TEST(MainThreadQueueTest, AWaitEndsWithTheWorkersPostAndTheTaskRunsOnTheWaitingThread) {
    engine::MainThreadQueue& queue = engine::MainThreadQueue::getInstance();
    queue.runPending();
    EXPECT_FALSE(queue.waitForPending(1ms)) << "nothing was posted";

    std::thread::id ranOn;
    std::thread worker([&] { queue.post([&ranOn] { ranOn = std::this_thread::get_id(); }); });
    // Far longer than the post can take: the wait ends with the post, not with the time.
    EXPECT_TRUE(queue.waitForPending(10min));
    worker.join();
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(queue.waitForPending(0ms));
}

TEST(MainThreadQueueTest, AWaitWithATaskAlreadyPendingReturnsAtOnce) {
    engine::MainThreadQueue& queue = engine::MainThreadQueue::getInstance();
    queue.post([] {});
    EXPECT_TRUE(queue.waitForPending(10min));
    EXPECT_EQ(queue.runPending(), 1u);
}

} // namespace
