// The kill test's judge: a restart must open the last checkpoint's state or a
// later one, from an undamaged store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/killtest/ResumeChecker.h"

namespace {

// Builds a stage's success line. The stage, save time and hash vary; the other fields are fixed
// filler, as no case here turns on them.
std::string checkpoint(const std::string& stage, int savedAt, const std::string& hash) {
    return "autoplay: stage " + stage + " ok 3 ms flow=1 lap=1 talk=4 mood=H saved=" + std::to_string(savedAt) +
           " hash=" + hash;
}

// Builds the line a restarted game reports. `damage` is "none" for a store that was read whole; a
// case passes another text to stand for a damaged one.
std::string resume(int savedAt, const std::string& hash, const std::string& damage = "none") {
    return "autoplay: resume saved=" + std::to_string(savedAt) + " hash=" + hash + " damage=" + damage;
}

} // namespace

TEST(ResumeCheckerTest, RestartsAtTheLastCheckpointOrLaterAreConsistent) {
    killtest::ResumeChecker checker;
    // A restart before the first checkpoint has nothing to be compared with, yet it still counts
    // as a checked resume.
    checker.readLine(resume(0, "fresh"));
    checker.readLine(checkpoint("opening", 100, "a"));
    checker.readLine(checkpoint("tutorial", 104, "b"));
    checker.readLine(resume(104, "b")); // killed right after the checkpoint
    checker.readLine(checkpoint("levelup-1", 104, "c"));
    checker.readLine(resume(110, "d")); // killed after a save it had no time to report
    checker.readLine(checkpoint("chapter-1", 112, "e"));
    // The time equals the last checkpoint's, so the hash decides: "f" belongs to no earlier
    // checkpoint and is taken as a newer state.
    checker.readLine(resume(112, "f"));                           // a later save within the same second
    checker.readLine("autoplay: stage talk-1 FAILED: something"); // not a checkpoint
    // The resumes at 0, 104, 110 and 112. The FAILED line adds to neither this count nor the
    // checkpoints.
    EXPECT_EQ(checker.getResumesChecked(), 4);
    EXPECT_EQ(checker.getCheckpointCount(), 4);
    EXPECT_EQ(checker.getTornCount(), 0);
    EXPECT_EQ(checker.getLostCount(), 0);
    EXPECT_TRUE(checker.getProblems().empty());
}

TEST(ResumeCheckerTest, OlderStatesAndDamagedStoresAreCounted) {
    struct Case {
        const char* what;
        std::string line;
        int torn;
        int lost;
    };
    // Each line is read after a at 100, b at 104 and c at 104. Going back in time is a loss, and
    // so is b at 104, because c followed it within that second. Damage counts as torn and not also
    // as lost.
    const Case cases[] = {
        {"an earlier moment", resume(100, "z"), 0, 1},
        {"an earlier checkpoint in the same second", resume(104, "b"), 0, 1},
        {"the checkpoint before the last", resume(100, "a"), 0, 1},
        {"a save the game could not read", resume(104, "c", "the game kept an unreadable SaveData as X"), 1, 0},
        {"the last checkpoint", resume(104, "c"), 0, 0},
    };
    for (const Case& c : cases) {
        // A new checker for each case, since counts and checkpoints build up over the lines read.
        killtest::ResumeChecker checker;
        checker.readLine(checkpoint("opening", 100, "a"));
        checker.readLine(checkpoint("tutorial", 104, "b"));
        checker.readLine(checkpoint("levelup-1", 104, "c"));
        checker.readLine(c.line);
        EXPECT_EQ(checker.getTornCount(), c.torn) << c.what;
        EXPECT_EQ(checker.getLostCount(), c.lost) << c.what;
        // Each torn or lost restart must leave exactly one problem text.
        EXPECT_EQ(checker.getProblems().size(), static_cast<std::size_t>(c.torn + c.lost)) << c.what;
    }
}

TEST(ResumeCheckerTest, AnEndTheStoreDidNotKeepIsLostAndNoRestartMayGoBackBeforeAnEnd) {
    // Builds the line for a finished chapter or conversation; `kept` says whether the store held
    // that end.
    const auto finished = [](const char* kind, const char* kept, int savedAt, const std::string& hash) {
        return std::string("autoplay: finished ") + kind + " data/story/story_01.csv kept=" + kept +
               " saved=" + std::to_string(savedAt) + " hash=" + hash;
    };
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int lost;
    };
    // A kept end moves the mark as a checkpoint does: after b and c, both at 100, a restart at b
    // is a loss. "no" is a loss by itself, without a restart, while "tutorial" is none although
    // its time 0 lies before the opening's 100.
    const Case cases[] = {
        {"ends kept, then a restart at the last one",
         {finished("chapter", "yes", 100, "b"), finished("conversation", "yes", 100, "c"), resume(100, "c")},
         0},
        {"an end during the tutorial, whose state is not saved", {finished("chapter", "tutorial", 0, "a")}, 0},
        {"an end the store did not hold", {finished("conversation", "no", 100, "a")}, 1},
        {"a restart from before the last end",
         {finished("chapter", "yes", 100, "b"), finished("conversation", "yes", 100, "c"), resume(100, "b")},
         1},
    };
    for (const Case& c : cases) {
        killtest::ResumeChecker checker;
        checker.readLine(checkpoint("opening", 100, "a"));
        for (const std::string& line : c.lines)
            checker.readLine(line);
        EXPECT_EQ(checker.getLostCount(), c.lost) << c.what;
        EXPECT_EQ(checker.getProblems().size(), static_cast<std::size_t>(c.lost)) << c.what;
    }
}
