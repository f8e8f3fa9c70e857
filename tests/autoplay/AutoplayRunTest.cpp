// `pomeline --autoplay` plays the real game headless: every stage passes, the
// same seed prints the same state hashes, another policy takes another
// route, and a restart on the played folder opens the state of the last
// checkpoint and plays on from there.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/autoplay/AutoplayRuns.h"
#include "tests/support/TestSupport.h"

namespace {

using autoplay_testing::autoplay;
using autoplay_testing::checkpoints;
using autoplay_testing::field;
using autoplay_testing::GameRun;
using autoplay_testing::joined;
using autoplay_testing::stageName;

/// The game's store in a played data folder, opened as the game opens it (one key a row).
class StoreFile {
public:
    explicit StoreFile(const std::string& dataDirectory) {
        if (sqlite3_open((dataDirectory + "/store.sqlite").c_str(), &database_) != SQLITE_OK) close();
    }
    ~StoreFile() { close(); }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    std::string read(const std::string& key) {
        std::string value;
        run("SELECT value FROM entries WHERE key = ?1", key, {},
            [&value](sqlite3_stmt* row) { value = reinterpret_cast<const char*>(sqlite3_column_text(row, 0)); });
        return value;
    }
    void writeText(const std::string& key, const std::string& value) {
        run("UPDATE entries SET value = ?2 WHERE key = ?1", key, value, [](sqlite3_stmt*) {});
    }

private:
    template <class Row> void run(const char* sql, const std::string& key, const std::string& value, Row row) {
        sqlite3_stmt* statement = nullptr;
        if (!database_ || sqlite3_prepare_v2(database_, sql, -1, &statement, nullptr) != SQLITE_OK) return;
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (!value.empty()) sqlite3_bind_text(statement, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW)
            row(statement);
        sqlite3_finalize(statement);
    }
    void close() {
        if (database_) sqlite3_close(database_);
        database_ = nullptr;
    }
    sqlite3* database_ = nullptr;
};

} // namespace

TEST(AutoplayRunTest, TwoRunsWithTheSameSeedPassEveryStageWithTheSameHashes) {
    // The tutorial's level-up and three more: four personalities' chapters after the opening.
    testing_support::TemporaryFolder first;
    testing_support::TemporaryFolder second;
    const GameRun a = autoplay("random:3", 3, first.path());
    const GameRun b = autoplay("random:3", 3, second.path());
    ASSERT_EQ(a.status, 0) << joined(a.lines);
    ASSERT_EQ(b.status, 0) << joined(b.lines);
    EXPECT_EQ(checkpoints(a), checkpoints(b));

    std::vector<std::string> stages;
    for (const std::string& line : checkpoints(a))
        stages.push_back(stageName(line));
    const std::vector<std::string> expected = {
        "download",  "opening",   "tutorial", "loginbonus", "levelup-1",   "chapter-1",     "talk-1", "away-1",
        "levelup-2", "chapter-2", "talk-2",   "away-2",     "levelup-3",   "chapter-3",     "talk-3", "away-3",
        "album",     "settings",  "share",    "video",      "video-offer", "week-of-logins"};
    EXPECT_EQ(stages, expected);
    const std::vector<std::string> played = checkpoints(a);
    ASSERT_EQ(played.size(), expected.size());
    const auto at = [&played, &expected](const std::string& stage) {
        return played[std::find(expected.begin(), expected.end(), stage) - expected.begin()];
    };
    EXPECT_EQ(field(at("video"), "flow"), "4");
    EXPECT_EQ(field(at("video"), "lap"), "1");
    // The opening's character and the four whose chapters were played.
    EXPECT_EQ(field(at("video"), "doneChara"), "5");
    // The opening, four chapters (the tutorial's level-up plays one) and the login bonus's voice scene.
    EXPECT_EQ(field(at("video"), "doneStory"), "7");
    // Talk: one conversation used, then refilled by the time away.
    EXPECT_EQ(field(at("talk-1"), "talk"), "3");
    EXPECT_EQ(field(at("away-1"), "talk"), "4");
    // The video: a conversation, then the watched video refills it and uses up one of the day's videos.
    EXPECT_EQ(field(at("video"), "talk"), "4");
    EXPECT_EQ(field(at("video"), "movies"), std::to_string(std::stoi(field(at("share"), "movies")) - 1));
    // The offered video: every conversation used, the offer accepted, the video watched in the new room.
    EXPECT_EQ(field(at("video-offer"), "talk"), "4");
    EXPECT_EQ(field(at("video-offer"), "movies"), std::to_string(std::stoi(field(at("video"), "movies")) - 1));
    // The week: seven nights later, the day's videos back, a voice scene seen on each voice day.
    EXPECT_GE(std::stoll(field(at("week-of-logins"), "saved")) - std::stoll(field(at("video-offer"), "saved")),
              7 * 86400);
    EXPECT_EQ(field(at("week-of-logins"), "movies"), "8");
    EXPECT_GT(std::stoi(field(at("week-of-logins"), "doneStory")), std::stoi(field(at("video-offer"), "doneStory")));
    EXPECT_EQ(joined(a.lines).find(" missing ("), std::string::npos) << joined(a.lines);
}

TEST(AutoplayRunTest, AnotherPolicyTakesAnotherRoute) {
    testing_support::TemporaryFolder first;
    testing_support::TemporaryFolder last;
    const GameRun a = autoplay("first", 1, first.path());
    const GameRun b = autoplay("last", 1, last.path());
    ASSERT_EQ(a.status, 0) << joined(a.lines);
    ASSERT_EQ(b.status, 0) << joined(b.lines);
    ASSERT_FALSE(checkpoints(a).empty());
    EXPECT_NE(field(checkpoints(a).back(), "hash"), field(checkpoints(b).back(), "hash"));
}

TEST(AutoplayRunTest, ARestartOpensTheLastCheckpointAndPlaysOnFromThere) {
    testing_support::TemporaryFolder folder;
    const GameRun a = autoplay("random:4", 1, folder.path());
    ASSERT_EQ(a.status, 0) << joined(a.lines);
    const GameRun b = autoplay("random:4", 1, folder.path());
    ASSERT_EQ(b.status, 0) << joined(b.lines);
    ASSERT_FALSE(b.lines.empty());
    EXPECT_EQ(field(b.lines.front(), "hash"), field(checkpoints(a).back(), "hash")) << joined(b.lines);
    EXPECT_EQ(field(b.lines.front(), "damage"), "none");
    EXPECT_EQ(field(checkpoints(b).back(), "flow"), "3");
    // The clock carries on after the last save.
    EXPECT_GT(std::stoll(field(checkpoints(b).back(), "saved")), std::stoll(field(checkpoints(a).back(), "saved")));
}

TEST(AutoplayRunTest, AResumeStartsAfterAConversationClockSavedAfterTheLastTripToTheBackground) {
    // A run killed after the login bonus layer wrote "SaveData" while two conversations were
    // refilling: the store holds a conversation clock two hours past "BackgroundTime".
    testing_support::TemporaryFolder folder;
    const GameRun a = autoplay("random:5", 1, folder.path());
    ASSERT_EQ(a.status, 0) << joined(a.lines);
    std::int64_t refilled = 0;
    {
        StoreFile store(folder.path());
        refilled = std::stoll(store.read("BackgroundTime")) + 2 * 3600;
        const std::string saved = store.read("SaveData");
        const std::string moved = std::regex_replace(saved, std::regex("\"TalkRecoveryTime\":[0-9]+"),
                                                     "\"TalkRecoveryTime\":" + std::to_string(refilled));
        ASSERT_NE(moved, saved);
        store.writeText("SaveData", moved);
    }
    const GameRun b = autoplay("random:5", 1, folder.path());
    ASSERT_EQ(b.status, 0) << joined(b.lines);
    ASSERT_FALSE(checkpoints(b).empty());
    EXPECT_GT(std::stoll(field(checkpoints(b).front(), "saved")), refilled) << joined(b.lines);
}

TEST(AutoplayRunTest, TheSecondLapStartsPastTheThirdDaysLoginBonusUnderItsNotice) {
    // A played folder turned into the start of the second lap, on an account that logged in on two
    // earlier days: the lap's first room brings its notice and, below it, the third day's bonus,
    // which asks for a review.
    testing_support::TemporaryFolder folder;
    const GameRun seed = autoplay("first", 1, folder.path());
    ASSERT_EQ(seed.status, 0) << joined(seed.lines);
    constexpr std::int32_t kLongBefore = 1'790'000'000;
    const std::string account = autoplay_testing::accountLoggedInAt({kLongBefore, kLongBefore + 86400});
    ASSERT_FALSE(account.empty());
    {
        StoreFile store(folder.path());
        std::string saved = store.read("SaveData");
        for (const auto& [pattern, value] :
             {std::pair{"\"Lap\":[0-9]+", "\"Lap\":2"}, std::pair{"\"CurrentFlow\":[0-9]+", "\"CurrentFlow\":0"},
              std::pair{"\"NextFlow\":[0-9]+", "\"NextFlow\":0"}, std::pair{"\"Exp\":[0-9]+", "\"Exp\":0"},
              std::pair{"\"ReviewPoint\":\"[^\"]*\"", R"("ReviewPoint":"[\"Login3\",\"Login7\"]")"}}) {
            const std::string edited = std::regex_replace(saved, std::regex(pattern), value);
            ASSERT_NE(edited, saved) << pattern;
            saved = edited;
        }
        store.writeText("SaveData", saved);
        store.writeText("UUID", account);
    }
    const GameRun lap = autoplay("first", 1, folder.path());
    ASSERT_EQ(lap.status, 0) << joined(lap.lines);
    const std::vector<std::string> played = checkpoints(lap);
    const auto at = [&played](const std::string& stage) {
        for (const std::string& line : played)
            if (stageName(line) == stage) return line;
        return std::string();
    };
    EXPECT_EQ(field(at("loginbonus"), "lap"), "2");
    EXPECT_EQ(field(at("loginbonus"), "flow"), "0") << "taken in the lap's first room";
    EXPECT_EQ(field(at("week-of-logins"), "lap"), "2");
    // The third day's review point went with its bonus, the seventh's with the week.
    StoreFile store(folder.path());
    EXPECT_NE(store.read("SaveData").find(R"("ReviewPoint":"[]")"), std::string::npos);
}

TEST(AutoplayRunTest, AnUnknownPolicyIsRefused) {
    testing_support::TemporaryFolder folder;
    const GameRun run = autoplay("middle", 1, folder.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(checkpoints(run).empty());
}
