// A whole lap of `pomeline --autoplay`: every personality's level-up and
// chapter, the second lap's start with its notice, then the album, the
// settings, the share, the two videos and the week of logins. It takes about
// 25 s, several times that instrumented, so only the normal build runs it (the
// sanitizer build plays the shorter runs of AutoplayRunTest). It also takes
// every move of the screen graph but those listed out of its reach.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/flow/ScreenGraph.h"
#include "tests/autoplay/AutoplayRuns.h"
#include "tests/support/TestSupport.h"

namespace {

using autoplay_testing::checkpoints;
using autoplay_testing::field;
using autoplay_testing::joined;
using autoplay_testing::stageName;

/// The personalities of the game: the records of its character table.
int characterCount() {
    std::ifstream table(testing_support::sourcePath("content/res/data/characters.csv"));
    int lines = 0;
    for (std::string line; std::getline(table, line);)
        if (!line.empty()) ++lines;
    return lines - 1;
}

/// The names the run's "screen graph taken=" line lists.
std::set<std::string> screenGraphTaken(const autoplay_testing::GameRun& run) {
    constexpr std::string_view prefix = "autoplay: screen graph taken=";
    std::set<std::string> names;
    for (const std::string& line : run.lines) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::istringstream list(line.substr(prefix.size()));
        for (std::string name; std::getline(list, name, ',');)
            names.insert(name);
    }
    return names;
}

/// Every row of the screen graph is taken by `run` unless it is listed out of the autoplay's reach, and none listed is.
void expectEveryReachableMoveTaken(const autoplay_testing::GameRun& run) {
    const std::set<std::string> taken = screenGraphTaken(run);
    for (const screen_graph::Transition& row : screen_graph::kTransitions) {
        const bool outOfReach =
            std::any_of(screen_graph::kNotReachedByAutoplay.begin(), screen_graph::kNotReachedByAutoplay.end(),
                        [&row](const screen_graph::NotReached& listed) { return listed.step == row.step; });
        EXPECT_EQ(taken.count(std::string(row.name)) == 0, outOfReach)
            << row.name << (outOfReach ? ": listed out of the autoplay's reach, yet taken" : ": not taken by the lap");
    }
}

TEST(AutoplayLapTest, AWholeLapCompletesEveryPersonalityAndStartsTheSecond) {
    constexpr int kFlowsOfALap = 11;
    testing_support::TemporaryFolder folder;
    const autoplay_testing::GameRun run = autoplay_testing::autoplay("random:7", kFlowsOfALap + 1, folder.path());
    ASSERT_EQ(run.status, 0) << joined(run.lines);
    const std::vector<std::string> played = checkpoints(run);
    const auto at = [&played](const std::string& stage) {
        for (const std::string& line : played)
            if (stageName(line) == stage) return line;
        return std::string();
    };
    for (int flow = 1; flow <= kFlowsOfALap; ++flow) {
        SCOPED_TRACE(flow);
        EXPECT_EQ(field(at("levelup-" + std::to_string(flow)), "flow"), std::to_string(flow + 1));
        EXPECT_EQ(field(at("levelup-" + std::to_string(flow)), "lap"), "1");
    }
    // The last personality's chapter turns the lap; the next level-up is the second lap's first.
    EXPECT_EQ(field(at("chapter-11"), "lap"), "2");
    EXPECT_EQ(field(at("chapter-11"), "flow"), "0");
    EXPECT_EQ(field(at("levelup-12"), "flow"), "1");
    EXPECT_EQ(field(at("week-of-logins"), "lap"), "2");
    EXPECT_EQ(field(at("week-of-logins"), "doneChara"), std::to_string(characterCount()));
    const std::string text = joined(run.lines);
    EXPECT_EQ(text.find(" missing ("), std::string::npos) << text;
    EXPECT_EQ(text.find(" skipped ("), std::string::npos) << text;
    expectEveryReachableMoveTaken(run);
}

} // namespace
