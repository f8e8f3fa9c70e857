// The arithmetic of the rules alone, on tables built in memory, at the ends
// of an int's range that a damaged save or a far clock can reach.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/state/ProgressionRules.h"

namespace {

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

Flow flow(int maxExp, int before) {
    Flow result;
    result.setMaxexp(maxExp);
    result.setBefore(before);
    return result;
}

class ProgressionRulesTest : public ::testing::Test {
protected:
    ProgressionRulesTest() {
        // Flow 5 follows a flow the table does not have.
        tables.flows = {{0, flow(100, 0)}, {1, flow(300, 0)}, {2, flow(1000, 1)}, {5, flow(50, 9)}};
    }

    MasterTables tables;
    ProgressionRules rules{tables};
};

} // namespace

TEST_F(ProgressionRulesTest, ABarStartsAtTheGoalOfTheFlowBeforeIt) {
    struct Case {
        int flow, exp, barStart, display, displayMax;
    };
    const Case cases[] = {
        {0, 40, 0, 40, 100},
        {1, 150, 100, 50, 200},
        {2, 300, 300, 0, 700},
        {5, 20, 0, 20, 50},
        // A flow the table lacks has no goal: a bar of nothing that starts at 0.
        {7, 20, 0, 20, 0},
        // Far below the bar the display stops at the end of an int instead of wrapping.
        {2, kMin, 300, kMin, 700},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "flow " << test.flow << " exp " << test.exp);
        EXPECT_EQ(rules.barStart(test.flow), test.barStart);
        EXPECT_EQ(rules.displayExp(test.flow, test.exp), test.display);
        EXPECT_EQ(rules.displayMaxExp(test.flow), test.displayMax);
    }
}

TEST_F(ProgressionRulesTest, GainsStopAtTheEndsOfAnInt) {
    struct Case {
        int exp, amount, tutorialStep, lap, mood, after;
    };
    const Case cases[] = {
        {kMax - 5, 1000, 0, 2, 100, kMax},
        {kMax, kMax, 0, 1, 0, kMax},
        {0, kMin, 0, 2, 100, kMin},
        {kMin, -1, 11, 1, 50, kMin},
        {kMax, 1, 3, 1, 50, kMax},
        // Steps outside the tutorial's range take the amount as it is.
        {10, 7, -1, 2, 100, 17},
        {10, 7, 13, 2, 100, 17},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ProgressionRules::expAfterGain(test.exp, test.amount, test.tutorialStep, test.lap, test.mood),
                  test.after)
            << "exp " << test.exp << " amount " << test.amount << " step " << test.tutorialStep;
    }
}

TEST_F(ProgressionRulesTest, TheConversationClockStopsAtTheEndsOfAnInt) {
    EXPECT_EQ(ProgressionRules::remainingTime(kMax, kMin), kMax);
    EXPECT_EQ(ProgressionRules::remainingTime(kMin, kMax), kMin);
    EXPECT_EQ(ProgressionRules::recoveryAfterTalk(kMax - 10, 0), kMax);
    EXPECT_EQ(ProgressionRules::recoveryAfterTalk(kMin, kMax - 1), kMax);
    EXPECT_EQ(ProgressionRules::talkCount(kMin, kMax), 4);
    // Ahead by the whole range of an int: far below zero, no overflow.
    EXPECT_EQ(ProgressionRules::talkCount(kMax, kMin), 3 - (std::int64_t{kMax} - kMin - 1) / 1800);
}

TEST_F(ProgressionRulesTest, MoodStaysWithinItsRangeWhateverTheChange) {
    struct Case {
        int mood;
        std::int64_t change;
        int after;
    };
    const Case cases[] = {
        {50, std::numeric_limits<std::int64_t>::max() / 2, 100},
        {50, std::numeric_limits<std::int64_t>::min() / 2, 0},
        {kMin, 10, 0},
        {kMax, -10, 100},
        {30, -30, 0},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ProgressionRules::moodAfter(test.mood, test.change), test.after) << test.mood << " " << test.change;
    EXPECT_EQ(ProgressionRules::moodAfterAway(50, std::int64_t{kMax} * 4), 0);
    EXPECT_EQ(ProgressionRules::itemsOwedFor(std::int64_t{kMax} * 40), kMax);
    EXPECT_EQ(ProgressionRules::itemsOwedFor(std::int64_t{kMin} * 40), kMin);
}
