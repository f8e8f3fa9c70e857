// The autoplay bot's choice policies: what parses, and which button each takes.

#include <gtest/gtest.h>

#include <vector>

#include "desktop/autoplay/ChoicePolicy.h"

using autoplay::ChoicePolicy;

// Checks that ChoicePolicy turns policy text into a picker of 1-based button numbers. The static
// parse returns an optional: the first test looks at has_value alone, while the others dereference
// the result at once because their texts are known to parse. A policy carries its own state
// between choose calls, so comparing two routes means parsing twice.
TEST(ChoicePolicyTest, ParsesFirstLastAndSeededRandomOnly) {
    struct Case {
        const char* text;
        bool valid;
    };
    // 4294967295 is the largest 32-bit unsigned value, so one more must be refused rather than
    // wrap round to seed 0.
    const Case cases[] = {{"first", true},    {"last", true},       {"random:0", true},   {"random:4294967295", true},
                          {"random:", false}, {"random:-1", false}, {"random:1x", false}, {"random:4294967296", false},
                          {"First", false},   {"", false},          {"middle", false}};
    for (const Case& c : cases)
        EXPECT_EQ(ChoicePolicy::parse(c.text).has_value(), c.valid) << c.text;
}

TEST(ChoicePolicyTest, FirstAndLastTakeTheEndsAndASingleButtonIsAlwaysTaken) {
    ChoicePolicy first = *ChoicePolicy::parse("first");
    ChoicePolicy last = *ChoicePolicy::parse("last");
    ChoicePolicy random = *ChoicePolicy::parse("random:5");
    for (int count = 1; count <= 4; ++count) {
        EXPECT_EQ(first.choose(count), 1);
        EXPECT_EQ(last.choose(count), count);
    }
    EXPECT_EQ(random.choose(1), 1);
}

TEST(ChoicePolicyTest, TheSameSeedTakesTheSameRouteAndOtherSeedsOthers) {
    // Parses anew on each call, so both routes for one seed begin at its first draw; sharing one
    // policy would compare draws 1-64 with 65-128.
    const auto route = [](const char* policy) {
        ChoicePolicy choices = *ChoicePolicy::parse(policy);
        std::vector<int> taken;
        for (int i = 0; i < 64; ++i)
            taken.push_back(choices.choose(3));
        return taken;
    };
    EXPECT_EQ(route("random:7"), route("random:7"));
    EXPECT_NE(route("random:7"), route("random:8"));
    const std::vector<int> taken = route("random:7");
    for (int button = 1; button <= 3; ++button)
        EXPECT_NE(std::count(taken.begin(), taken.end(), button), 0) << "button " << button << " never taken";
    for (int button : taken) {
        EXPECT_GE(button, 1);
        EXPECT_LE(button, 3);
    }
    EXPECT_EQ(ChoicePolicy::parse("random:7")->getGameSeed(), ChoicePolicy::parse("random:7")->getGameSeed());
}
