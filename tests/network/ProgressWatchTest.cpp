/*
 * Checks the rule that ends a transfer which has stopped making progress, using made-up times so
 * that no test waits. Each case starts a watch, feeds it arrivals in time order and then compares
 * its deadline with the expected one. An arrival moves the deadline only once the current span has
 * brought enough bytes. The remaining tests cover a limit of zero and the wording of the limit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/network/ProgressWatch.h"

namespace {

using engine::ProgressWatch;
using std::chrono::milliseconds;

struct Arrival {
    milliseconds at;
    std::uint64_t bytes;
};

// In the last case 64 bytes at 400 ms move the deadline from 500 to 900, and those at 800 move it
// to 1300. In the trickle case four single bytes stay under 64, so it remains at 500.
struct Case {
    const char* name;
    engine::TransferTimeouts timeouts;
    std::vector<Arrival> arrivals;
    /// When the transfer must end, counted from the request's sending.
    milliseconds due;
};

// The transfer ends at the first span of the limit that brought too few bytes, to the millisecond: not
// later, as a speed averaged over the whole transfer would let a stalled one run on.
TEST(ProgressWatchTest, EndsAtTheFirstSpanThatBroughtTooLittle) {
    const std::vector<Case> cases = {
        {"no reply at all", {.noProgress = milliseconds(600)}, {}, milliseconds(600)},
        {"a stall after a fast start",
         {.noProgress = milliseconds(600)},
         {{milliseconds(10), 50'000}, {milliseconds(20), 50'000}},
         milliseconds(620)},
        {"a trickle of single bytes under a byte floor",
         {.noProgress = milliseconds(500), .progressBytes = 64},
         {{milliseconds(100), 1}, {milliseconds(200), 1}, {milliseconds(300), 1}, {milliseconds(400), 1}},
         milliseconds(500)},
        {"enough bytes in each span",
         {.noProgress = milliseconds(500), .progressBytes = 64},
         {{milliseconds(400), 64}, {milliseconds(800), 64}},
         milliseconds(1300)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ProgressWatch watch(testCase.timeouts);
        // The clock's epoch serves as the sending time, which keeps the results independent of the
        // real clock.
        const ProgressWatch::Clock::time_point sent{};
        EXPECT_FALSE(watch.deadline());
        watch.started(sent);
        for (const Arrival& arrival : testCase.arrivals) {
            // An arrival after the deadline would make the rest of the case meaningless, so the
            // test stops here.
            ASSERT_FALSE(watch.hasExpired(sent + arrival.at));
            watch.received(arrival.bytes, sent + arrival.at);
        }
        ASSERT_TRUE(watch.deadline());
        EXPECT_EQ(*watch.deadline() - sent, testCase.due);
        // Expiry includes the deadline itself: one millisecond earlier the transfer still runs.
        EXPECT_FALSE(watch.hasExpired(sent + testCase.due - milliseconds(1)));
        EXPECT_TRUE(watch.hasExpired(sent + testCase.due));
    }
}

TEST(ProgressWatchTest, WithoutALimitATransferNeverExpires) {
    // Zero means no limit, not an immediate end.
    ProgressWatch watch({.noProgress = milliseconds(0)});
    watch.started(ProgressWatch::Clock::time_point{});
    EXPECT_FALSE(watch.deadline());
    EXPECT_FALSE(watch.hasExpired(ProgressWatch::Clock::time_point{} + std::chrono::hours(24)));
}

TEST(ProgressWatchTest, NamesItsLimitInTheUnitItWasGiven) {
    // 15'000 ms is a whole number of seconds and is named in seconds, while 600 ms is not.
    EXPECT_EQ(ProgressWatch({.noProgress = milliseconds(15'000)}).describe(), "no reply data for 15 s");
    EXPECT_EQ(ProgressWatch({.noProgress = milliseconds(600)}).describe(), "no reply data for 600 ms");
    EXPECT_EQ(ProgressWatch({.noProgress = milliseconds(2000), .progressBytes = 64}).describe(),
              "less than 64 bytes in 2 s");
}

} // namespace
