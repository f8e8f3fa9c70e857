/*
 * Checks how a fixed time and an offset combine in Clock::now(). Both are static state, so the
 * fixture clears both after each test; otherwise a frozen or shifted clock would leak into the
 * next one.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "engine/base/Clock.h"

using engine::Clock;

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override {
        Clock::clearFixedTime();
        Clock::setOffset(0);
    }
};

TEST_F(ClockTest, FixedTimeAdvancesOnlyWhenAsked) {
    Clock::setFixedTime(1'700'000'000);
    EXPECT_EQ(Clock::now(), 1'700'000'000);
    Clock::advance(30);
    EXPECT_EQ(Clock::now(), 1'700'000'030);
}

TEST_F(ClockTest, OffsetAppliesToTheSystemClockAndToAFixedClock) {
    Clock::setOffset(86'400);
    const auto expected = static_cast<std::int32_t>(std::time(nullptr)) + 86'400;
    EXPECT_NEAR(Clock::now(), expected, 1);
    Clock::setFixedTime(100);
    EXPECT_EQ(Clock::now(), 86'500);
}
