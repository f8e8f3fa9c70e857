// The progression rules and the events they post, on the fixture flows
// (0: goal 100; 1: goal 300 after flow 0; 2: goal 1000 after flow 1).

#include "engine/base/Clock.h"
#include "engine/platform/KeyValueStore.h"
#include "tests/state/StateTestFixture.h"

using Events = std::vector<std::string>;
using RulesTest = StateTest;

TEST_F(RulesTest, ExperienceIsAdjustedByTutorialStepLapAndMood) {
    struct Case {
        int tutorial, lap, mood, amount, gain;
    };
    // Outside the tutorial (step 0) the gain is the amount times a factor. On lap 1 the factor is
    // 4 below mood 40, 6 from 40 to 79 and 8 from 80 up; the later laps tried here add 2, so lap 3
    // at mood 80 turns 1 into 10. Steps 1, 3 and 7 give a flat 1, steps 8 to 10 a flat 50, and
    // steps 11 and 12 add the amount unchanged.
    const Case cases[] = {
        {0, 1, 85, 10, 80},  {0, 2, 50, 10, 80},  {0, 1, 30, 10, 40},   {0, 3, 80, 1, 10},    {0, 1, 79, 5, 30},
        {0, 1, 40, 10, 60},  {0, 1, 39, 10, 40},  {1, 1, 100, 37, 1},   {3, 1, 100, 37, 1},   {7, 1, 100, 37, 1},
        {8, 1, 100, 37, 50}, {9, 2, 100, 37, 50}, {10, 1, 100, 37, 50}, {11, 1, 100, 37, 37}, {12, 1, 100, 37, 37},
    };
    DataManager& data = DataManager::getInstance();
    for (const Case& test : cases) {
        // The largest gain in the table is 80. Starting from 0 keeps it below flow 0's goal of
        // 100, so no level-up adds an event or pins the result.
        data.setExp(0);
        data.setTutorialNum(test.tutorial);
        data.setLapCount(test.lap);
        data.setMood(test.mood);
        clearEvents();
        data.expUp(test.amount);
        EXPECT_EQ(data.getExp(), test.gain) << "tutorial " << test.tutorial << " lap " << test.lap << " mood "
                                            << test.mood << " amount " << test.amount;
        EXPECT_EQ(events(), Events{"ExpNotification"});
    }
}

TEST_F(RulesTest, ALevelUpIsSavedAtOnceOutsideTheTutorial) {
    auto& store = engine::KeyValueStore::getInstance();
    for (const auto& [step, saved] : {std::pair{0, true}, std::pair{12, false}, std::pair{3, false}}) {
        SCOPED_TRACE(step);
        // A missing save reads as an empty string, which lets the comparison below tell a step
        // that saved from one that did not.
        store.removeKey("SaveData");
        DataManager& data = rebuild();
        data.setTutorialNum(step);
        data.setNextFlow(1);
        data.levelUp();
        // The stored text must match the state after levelUp() has returned, so the save has to
        // come after the move to the next flow.
        EXPECT_EQ(store.getStringForKey("SaveData"), saved ? data.getSaveDataText() : "");
    }
}

TEST_F(RulesTest, ReachingTheGoalLevelsUpOnceAndPinsTheExperience) {
    DataManager& data = DataManager::getInstance();
    // Step 12 adds amounts unchanged, so 95 + 300 = 395 overshoots the goal of 100 and the surplus
    // of 295 is dropped.
    data.setTutorialNum(12);
    data.setNextFlow(1);
    data.setExp(95);
    EXPECT_EQ(data.getDisplayExp(), 95);
    EXPECT_EQ(data.getDisplayMaxExp(), 100);
    data.expUp(300);
    EXPECT_EQ(events(), (Events{"LevelUpNotification", "ExpNotification"}));
    EXPECT_EQ(data.getExp(), 100);
    EXPECT_EQ(data.getCurrentFlow(), 1);
    using Entry = engine::RecordingAnalytics::Entry;
    EXPECT_EQ(analytics->events(), (std::vector<Entry>{{"event", "LEVEL_UP", "LEVEL_UP", "1", 1}}));
    // Flow 1 follows flow 0: its bar starts at 0 and is 200 long.
    EXPECT_EQ(data.getMaxExp(), 300);
    EXPECT_EQ(data.getDisplayExp(), 0);
    EXPECT_EQ(data.getDisplayMaxExp(), 200);

    // Until a chapter names the next flow, every gain at the goal levels up again.
    data.expUp(250);
    clearEvents();
    data.expUp(1);
    EXPECT_EQ(events(), (Events{"LevelUpNotification", "ExpNotification"}));
    EXPECT_EQ(data.getExp(), 300);
    EXPECT_EQ(data.getCurrentFlow(), 1);
}

TEST_F(RulesTest, MoodLosesOnePointWithBandEventsFirst) {
    struct Case {
        int mood;
        Events events;
        int after;
        int nextLoss;
    };
    // The wait for the next loss depends on the mood after this one: 4 s from 80 up, 25 s from 40
    // to 79, 60 s below 40. A band event comes only with the steps from 80 to 79 and from 40 to
    // 39. At mood 0 nothing is posted and the time stays as it was set.
    const Case cases[] = {
        {80, {"E_G_Notification", "MoodNotification"}, 79, kNow + 25},
        {81, {"MoodNotification"}, 80, kNow + 4},
        {40, {"G_B_Notification", "MoodNotification"}, 39, kNow + 60},
        {41, {"MoodNotification"}, 40, kNow + 25},
        {1, {"MoodNotification"}, 0, kNow + 60},
        {0, {}, 0, 0},
    };
    DataManager& data = DataManager::getInstance();
    for (const Case& test : cases) {
        data.setMood(test.mood);
        data.setNextMoodTime(0);
        clearEvents();
        data.decrementMood(0.1f);
        EXPECT_EQ(events(), test.events) << "mood " << test.mood;
        EXPECT_EQ(data.getMood(), test.after) << "mood " << test.mood;
        EXPECT_EQ(data.getNextMoodTime(), test.nextLoss) << "mood " << test.mood;
    }

    data.setMood(95);
    clearEvents();
    // incrementMood() cuts 105 to 100 and -30 to 0. The fall from 100 to 0 crosses both bands but
    // posts no band event, unlike decrementMood().
    data.incrementMood(10);
    EXPECT_EQ(data.getMood(), 100);
    data.incrementMood(-130);
    EXPECT_EQ(data.getMood(), 0);
    EXPECT_EQ(events(), (Events{"MoodNotification", "MoodNotification"}));
}

TEST_F(RulesTest, TheConversationCountFollowsTheRecoveryTime) {
    DataManager& data = DataManager::getInstance();
    // Every started 1800 s ahead of the clock costs one of the 4 talks: 1800 s ahead leaves 3,
    // 1801 s leaves 2. The count is not cut at zero, so 7201 s gives -1.
    const std::pair<int, int> cases[] = {{-5, 4}, {0, 4}, {1, 3}, {1800, 3}, {1801, 2}, {7200, 0}, {7201, -1}};
    for (const auto& [ahead, count] : cases) {
        data.setTalkRecoveryTime(kNow + ahead);
        EXPECT_EQ(data.getTalkCount(), count) << "recovery " << ahead << " s ahead";
    }
    EXPECT_EQ(data.getMaxTalkCount(), 4);

    // A recovery time already past counts as now: three talks end at 3 * 1800 = 5400 s ahead, not
    // at 5300.
    data.setTalkRecoveryTime(kNow - 100);
    clearEvents();
    for (int spent = 0; spent < 3; ++spent)
        data.decrementTalkCount();
    EXPECT_EQ(data.getTalkRecoveryTime(), kNow + 5400);
    EXPECT_EQ(data.getTalkCount(), 1);
    EXPECT_EQ(events(), Events(3, "TalkCountNotification"));
    engine::Clock::advance(1800);
    EXPECT_EQ(data.getTalkCount(), 2);

    clearEvents();
    EXPECT_EQ(data.getRemainingTime(), 3600);
    EXPECT_EQ(events(), Events{"TalkCountNotification"});
    engine::Clock::advance(1);
    EXPECT_EQ(data.getRemainingTime(), 3599);
    EXPECT_EQ(events(), Events{"TalkCountNotification"});

    // A full recovery moves the recovery time to now and takes one from the movie count, which
    // stood at its starting 8.
    data.recoverTalkCount();
    EXPECT_EQ(data.getTalkCount(), 4);
    EXPECT_EQ(data.getMovieCount(), 7);
    EXPECT_EQ(data.getTalkRecoveryTime(), engine::Clock::now());
    EXPECT_EQ(events(), Events(2, "TalkCountNotification"));
}

TEST_F(RulesTest, DailyCountersFeverAndPlaces) {
    DataManager& data = DataManager::getInstance();
    data.setMovieCount(0);
    data.recoverMovieCount();
    EXPECT_EQ(data.getMovieCount(), 8);
    data.startFever(1);
    EXPECT_EQ(data.getFeverTime(), kNow + 25);
    EXPECT_EQ(data.getFeverCnt(), 1);
    EXPECT_EQ(data.getEmptyNodeCount(), 0);
    EXPECT_EQ(data.getFullNodeCount(), 5);
}

TEST_F(RulesTest, TimeAwayCostsMoodAndOwesItems) {
    struct Case {
        int away;
        int moodBefore;
        int mood;
        int itemCount;
    };
    // Each full 50 s away takes one mood point and each full 30 s owes one item: 1000 s gives 30 -
    // 20 = 10 and 33 items. Division cuts toward zero, so -100 s gives -3 items. The item count is
    // replaced, not added to: the second case ends at 333, not 366.
    const Case cases[] = {
        {1000, 30, 10, 33},
        {10000, 30, 0, 333},
        // A clock set back while away: negative items, the mood rises up to 100.
        {-100, 90, 92, -3},
        {-10000, 90, 100, -333},
    };
    DataManager& data = DataManager::getInstance();
    for (const Case& test : cases) {
        engine::KeyValueStore::getInstance().setIntegerForKey("BackgroundTime", kNow - test.away);
        data.setMood(test.moodBefore);
        clearEvents();
        data.updateAllStatus();
        EXPECT_EQ(data.getMood(), test.mood) << "away " << test.away;
        EXPECT_EQ(data.getItemCount(), test.itemCount) << "away " << test.away;
        EXPECT_EQ(events(), Events{"ComeBack"});
    }

    // A missing time must not read as 0, which would count the whole clock as time away and empty
    // the mood. ComeBack is posted even so.
    engine::KeyValueStore::getInstance().removeKey("BackgroundTime");
    data.setMood(50);
    data.setItemCount(4);
    clearEvents();
    data.updateAllStatus();
    EXPECT_EQ(data.getMood(), 50);
    EXPECT_EQ(data.getItemCount(), 4);
    EXPECT_EQ(events(), Events{"ComeBack"});
}
