// Launch, background and foreground of the application object, with time
// injected: what is saved, which notifications are scheduled with which
// delays, and the time away applied on return.

#include "game/flow/GameApplication.h"

#include <algorithm>
#include <cstdlib>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/host/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonFeedback.h"
#include "game/app/AppConfig.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/download/DownloadScene.h"
#include "game/state/DataManager.h"
#include "game/state/DataManagerTesting.h"
#include "tests/app/AppTestFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

// Calls the launch, background and foreground callbacks of GameApplication directly and checks
// their effects on the key-value store, the scheduled notifications, the audio engine and the
// director. A test usually puts DataManager into some state, sends the application to the
// background, advances the clock and brings it back. What the host received is compared in full
// and in order. The last test goes further and kills a child process while it is saving, to show
// that the keys of one save stay together.
const std::string kTitle(app_config::kAppTitle);
// The texts repeat the game's own letter for letter. Scheduled compares whole strings, so a change
// of wording in the game has to be made here too.
const std::string kTalkText = "会話数が回復したよ……僕に会いに来て……";
const std::string kWelcome1 = "インストールしてくれてありがとう…これから僕のことよろしくね…";
const std::string kWelcome2 = "今日もお疲れ様……、2日目の…ログインボイス聞いてくれないかな…？";
const std::string kWelcome3 = "いつもありがとう……今から家来てよ……";

// The application is a member, so GoogleTest builds it before SetUp runs and destroys it after
// TearDown. Its constructor therefore runs before SetUp has prepared the test's surroundings.
class GameApplicationTest : public RunningAppTest {
protected:
    // Fetched anew on each call, since a reference kept across DataManagerTesting::resetInstance
    // would refer to the old state. The first call also builds the state if there is none yet.
    DataManager& data() { return DataManager::getInstance(); }
    engine::KeyValueStore& keys() { return engine::KeyValueStore::getInstance(); }

    /// A state past the tutorial with the conversations full.
    void playedPastTheTutorial() {
        data().setTutorialNum(0);
        // A recovery time one second in the past means the conversations are already back, so no
        // conversation notification is due on leaving.
        data().setTalkRecoveryTime(kNow - 1);
    }
    // Leaving creates autoreleased notification objects; the drain stands in for the one the main
    // loop would do at the end of a frame.
    void backgroundAndDrain() {
        application.applicationDidEnterBackground();
        engine::AutoreleasePool::getInstance().drain();
    }
    // Delays in seconds: 3 hours, 1 day and 2 days. The host receives the title in both of its
    // title fields.
    std::vector<Scheduled> welcomeMessages() const {
        return {{10800, kTitle, kTitle, kWelcome1},
                {86400, kTitle, kTitle, kWelcome2},
                {172800, kTitle, kTitle, kWelcome3}};
    }

    GameApplication application;
};

TEST_F(GameApplicationTest, TheWindowTheGameAsksFor) {
    WindowSettings settings = GameApplication::getWindowSettings();
    EXPECT_EQ(settings.name, "Pomeline");
    EXPECT_DOUBLE_EQ(settings.frameInterval, 1.0 / 60.0);
    EXPECT_EQ(settings.designSize, (engine::Size{750, 1334}));
    EXPECT_EQ(settings.policy, ResolutionPolicy::ExactFit);
    // The host asks the application object itself, before the window exists.
    for (const engine::SurfaceAttributes& surface : {settings.surface, application.getSurfaceAttributes()}) {
        EXPECT_EQ(
            (std::vector<int>{surface.red, surface.green, surface.blue, surface.alpha, surface.depth, surface.stencil}),
            (std::vector<int>{5, 6, 5, 0, 16, 8}));
    }
}

TEST_F(GameApplicationTest, LaunchSetsTheEngineUpCancelsNotificationsAndStartsAnalytics) {
    auto& director = engine::Director::getInstance();
    // A value the launch would not choose, so that 1/60 afterwards must have been set by the
    // launch.
    director.setAnimationInterval(1.0);
    EXPECT_TRUE(application.applicationDidFinishLaunching());
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(director.getDesignResolutionSize(), (engine::Size{750, 1334}));
    EXPECT_EQ(clearCalls, 1);
    ASSERT_EQ(analytics->entries.size(), 2u);
    EXPECT_EQ(analytics->entries[0].kind, "tracker");
    // Only the length is checked, so the id can change as long as it keeps its form:
    // "UA-00000000-01" has 14 characters.
    EXPECT_EQ(analytics->entries[0].label.size(), 14u) << "a web-property id";
    EXPECT_EQ(analytics->entries[1].kind, "session");
    // The first screen is the download scene.
    director.step(1.0f / 60.0f);
    engine::Scene* first = director.getRunningScene();
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->getChildren().empty());
    EXPECT_NE(dynamic_cast<DownloadScene*>(first->getChildren().front()), nullptr);
}

TEST_F(GameApplicationTest, PlayIsSavedEveryMinuteOfFrameTimeOutsideTheTutorial) {
    ASSERT_TRUE(application.applicationDidFinishLaunching());
    engine::Scheduler& timers = engine::Director::getInstance().getScheduler();
    // Feeds frame time straight to the scheduler, which leaves engine::Clock where it is. The save
    // timer comes due here but must not build a DataManager, so the state is first created by the
    // line after the check.
    timers.update(60.0f);
    EXPECT_FALSE(DataManager::isBuilt()) << "the save never builds the state before the download scene does";
    playedPastTheTutorial();
    // The timer fired at 60 s and started over. 30 s is half an interval and saves nothing; the
    // next 30 s completes it.
    timers.update(30.0f);
    EXPECT_FALSE(keys().hasKey("SaveData"));
    timers.update(30.0f);
    EXPECT_EQ(keys().getStringForKey("SaveData"), data().getSaveDataText());

    keys().removeKey("SaveData");
    // Step 4 is inside the tutorial. The key was removed first, so its absence after another full
    // minute shows that nothing was written.
    data().setTutorialNum(4);
    timers.update(60.0f);
    EXPECT_FALSE(keys().hasKey("SaveData")) << "the tutorial's state is never saved";
}

TEST_F(GameApplicationTest, LaunchGivesEveryButtonWithFeedbackTheButtonSound) {
    ASSERT_TRUE(application.applicationDidFinishLaunching());
    engine::Button* button = engine::Button::create();
    engine::addButtonFeedback(button, [] {});
    button->onTouchEvent(engine::TouchEventType::Began, engine::Touch{});
    ASSERT_EQ(audio->playbacks().size(), 1u);
    EXPECT_EQ(audio->playbacks()[0].path, "sounds/se/button.mp3");

    DataManager::getInstance().setSoundConfig("Se", false);
    // Ends the first press, so the next Began is a new one. If the count stays at 1, that is due
    // to the switch and not to a touch still being held.
    button->onTouchEvent(engine::TouchEventType::Canceled, engine::Touch{});
    button->onTouchEvent(engine::TouchEventType::Began, engine::Touch{});
    EXPECT_EQ(audio->playbacks().size(), 1u) << "the sound follows the effects switch";
}

TEST_F(GameApplicationTest, SearchPathsFollowTheDeviceLanguage) {
    // Both forms of Japanese get "res" alone. Other languages, French included, get "res_en" ahead
    // of "res", and the order is part of the comparison.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"ja", {"res"}}, {"ja_JP", {"res"}}, {"en", {"res_en", "res"}}, {"fr", {"res_en", "res"}}};
    auto& files = engine::FileUtils::getInstance();
    for (const auto& [language, added] : cases) {
        // Each launch adds to the existing paths, so without this reset the folders of earlier
        // rounds would pile up.
        files.setSearchPaths({content.path()});
        engine::Device::setLanguageCode(language);
        application.applicationDidFinishLaunching();
        std::vector<std::string> expected{content.path()};
        expected.insert(expected.end(), added.begin(), added.end());
        EXPECT_EQ(files.getSearchPaths(), expected) << language;
    }
}

TEST_F(GameApplicationTest, WithNoLanguageSetTheSearchPathsFollowTheHostNotTheLocale) {
    auto& files = engine::FileUtils::getInstance();
    const char* previous = std::getenv("LC_ALL");
    const std::string saved = previous ? previous : "";
    // The locale says Japanese and the host says English. With the two in conflict, the resulting
    // paths show which one was asked.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    engine::Device::setLanguageCode(""); // a Java host sets nothing: the engine asks it
    hostLanguage = "en";
    files.setSearchPaths({content.path()});
    application.applicationDidFinishLaunching();
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{content.path(), "res_en", "res"}));
    previous ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL");
}

TEST_F(GameApplicationTest, BackgroundOutsideTheTutorialSavesTheStateAndStopsTheLoop) {
    playedPastTheTutorial();
    data().setItemCount(7);
    backgroundAndDrain();
    EXPECT_FALSE(engine::Director::getInstance().isAnimating());
    // Both times equal kNow because the clock does not move between the start of the test and the
    // save.
    EXPECT_EQ(keys().getIntegerForKey("LaunchTime"), kNow);
    EXPECT_EQ(keys().getIntegerForKey("BackgroundTime"), kNow);
    EXPECT_EQ(keys().getIntegerForKey("ItemCount"), 7);
    picojson::value saved;
    ASSERT_EQ(picojson::parse(saved, keys().getStringForKey("SaveData")), "");
    EXPECT_TRUE(saved.get("FirstLaunch").get<bool>()) << "saved before the welcome messages are scheduled";
    // The flag is cleared in memory after the save, so the stored text still says true while the
    // running state says false.
    EXPECT_FALSE(data().getFirstLaunch());
}

TEST_F(GameApplicationTest, NotificationsScheduledWhenTheAppLeaves) {
    struct Case {
        const char* what;
        int tutorialStep;
        // Seconds from kNow, also used as the expected delay of the notification; zero or less
        // means the conversations are full.
        int talkRecoveryIn;
        bool talkSwitch;
        bool firstLaunch;
        bool talkNotification;
        bool saved;
    };
    // The conversation notification needs a recovery time still ahead and the Talk switch on. The
    // welcome messages depend on the first-launch flag alone, whatever the switch says. Saving
    // depends on the tutorial step: 0 and 13 save, 1 and 12 do not, so step 12 schedules its
    // notification yet stores nothing.
    const Case cases[] = {
        {"a fresh install in the tutorial", 1, -1, true, true, false, false},
        {"conversations recovering", 0, 1200, true, false, true, true},
        {"conversations full", 0, 0, true, true, false, true},
        {"the Talk switch off", 0, 1200, false, true, false, true},
        {"on the last tutorial step", 12, 60, true, false, true, false},
        {"past the last tutorial step", 13, 60, true, false, true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // All cases share one store and one list, so what an earlier case left would otherwise
        // pass for a result of this one.
        keys().removeKey("SaveData");
        scheduled.clear();
        data().setTutorialNum(test.tutorialStep);
        data().setTalkRecoveryTime(kNow + test.talkRecoveryIn);
        data().setPushConfig("Talk", test.talkSwitch);
        data().setFirstLaunch(test.firstLaunch);
        backgroundAndDrain();

        std::vector<Scheduled> expected;
        if (test.talkNotification) expected.push_back({test.talkRecoveryIn, kTitle, kTitle, kTalkText});
        if (test.firstLaunch) {
            for (const Scheduled& welcome : welcomeMessages())
                expected.push_back(welcome);
        }
        // The order counts: the conversation first, then the welcome messages by rising delay.
        EXPECT_EQ(scheduled, expected);
        EXPECT_EQ(keys().hasKey("SaveData"), test.saved);
        EXPECT_FALSE(data().getFirstLaunch());
    }
}

TEST_F(GameApplicationTest, PlayersOfOtherLanguagesAreCalledBackInEnglish) {
    engine::Device::setLanguageCode("");
    hostLanguage = "en";
    data().setTutorialNum(0);
    data().setTalkRecoveryTime(kNow + 600);
    data().setFirstLaunch(true);
    backgroundAndDrain();
    // One conversation and three welcome messages. The assertion also keeps the loop below from
    // passing on an empty list.
    ASSERT_EQ(scheduled.size(), 4u);
    for (const Scheduled& notification : scheduled) {
        SCOPED_TRACE(notification.body);
        EXPECT_EQ(notification.title, app_config::kEnglishAppTitle);
        EXPECT_FALSE(notification.body.empty());
        // English words only: every byte of the body is ASCII.
        EXPECT_TRUE(std::all_of(notification.body.begin(), notification.body.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    }
}

TEST_F(GameApplicationTest, WelcomeMessagesComeAgainAfterAKillDuringTheTutorial) {
    data().setTutorialNum(1);
    backgroundAndDrain();
    EXPECT_EQ(scheduled, welcomeMessages());
    EXPECT_FALSE(keys().hasKey("SaveData"));
    // Nothing is stored during the tutorial, so the cleared first-launch flag exists only in
    // memory. That is what lets the messages come again after a kill.
    EXPECT_FALSE(keys().hasKey("LaunchTime"));

    backgroundAndDrain();
    // The list was not emptied between the two calls, so 3 means that the second one added
    // nothing.
    EXPECT_EQ(scheduled.size(), 3u) << "not again in the same run";

    // Killed by the system: the next run reads the store again.
    DataManagerTesting::resetInstance();
    scheduled.clear();
    data().setTutorialNum(1);
    backgroundAndDrain();
    EXPECT_EQ(scheduled, welcomeMessages());
}

TEST_F(GameApplicationTest, ForegroundCancelsNotificationsAndAppliesTheTimeAway) {
    playedPastTheTutorial();
    data().setMood(60);
    backgroundAndDrain();
    int comeBacks = 0;
    // The listener holds a reference to the local counter and is registered under this fixture as
    // owner, so it has to be removed before the test returns.
    engine::EventDispatcher::getInstance().addCustomEventListener(
        "ComeBack", [&](const engine::CustomEvent&) { ++comeBacks; }, this);

    engine::Clock::advance(25 * 60);
    // Overwrites the value in memory. Getting kNow back after the return shows that the launch
    // time was read from the store, and that it is the time of leaving, not the time 25 minutes
    // later.
    data().setLaunchTime(0);
    application.applicationWillEnterForeground();
    engine::EventDispatcher::getInstance().removeEventListenersForOwner(this);

    EXPECT_EQ(clearCalls, 1);
    EXPECT_TRUE(engine::Director::getInstance().isAnimating());
    EXPECT_EQ(data().getLaunchTime(), kNow);
    EXPECT_EQ(data().getMood(), 30);
    EXPECT_EQ(data().getItemCount(), 50);
    EXPECT_EQ(comeBacks, 1);
}

TEST_F(GameApplicationTest, MusicAndVoicesHoldInTheBackgroundAndPlayOnAfterTheReturn) {
    CustomAudioManager::getInstance().play(audio_channels::kBgm, "main");
    CustomAudioManager::getInstance().play(audio_channels::kVoice, "title_01");
    using Player = engine::RecordingAudioEngine::Player;
    // Exactly one playback on each player is the starting point; the later checks read element 0,
    // so their size assertions must come first.
    ASSERT_EQ(audio->playing(Player::Music).size(), 1u);
    ASSERT_EQ(audio->playing(Player::Voice).size(), 1u);

    backgroundAndDrain();
    EXPECT_TRUE(audio->isPaused());
    for (Player player : {Player::Music, Player::Voice}) {
        ASSERT_EQ(audio->playing(player).size(), 1u) << "held, not stopped";
        EXPECT_TRUE(audio->playing(player)[0].paused);
    }

    application.applicationWillEnterForeground();
    EXPECT_FALSE(audio->isPaused());
    for (Player player : {Player::Music, Player::Voice}) {
        ASSERT_EQ(audio->playing(player).size(), 1u) << "the same playback goes on";
        EXPECT_FALSE(audio->playing(player)[0].paused);
    }
}

TEST_F(GameApplicationTest, AReturnBeforeAnySaveKeepsTheLaunchTimeInMemory) {
    data().setTutorialNum(3);
    data().setLaunchTime(kNow - 100);
    backgroundAndDrain();
    engine::Clock::advance(60);
    application.applicationWillEnterForeground();
    // At step 3 leaving saved nothing, so the store has no launch time. The return must keep the
    // value in memory instead of taking one from a missing key.
    EXPECT_EQ(data().getLaunchTime(), kNow - 100);
}

TEST_F(GameApplicationTest, WithoutTheNotificationHostTheSequencesStillRun) {
    // With the class gone, the cancelling at launch and on return and the scheduling on leaving
    // have no receiver. The saving and the time away must work regardless.
    removeNotificationHost();
    playedPastTheTutorial();
    EXPECT_TRUE(application.applicationDidFinishLaunching());
    backgroundAndDrain();
    EXPECT_TRUE(keys().hasKey("SaveData"));
    engine::Clock::advance(300);
    application.applicationWillEnterForeground();
    // 300 s away gives 10 items, the same rate as the 50 items for 25 minutes in the foreground
    // test.
    EXPECT_EQ(data().getItemCount(), 10);
    EXPECT_TRUE(scheduled.empty());
}

} // namespace

TEST_F(GameApplicationTest, ABackgroundSaveKilledAtAnyMomentKeepsItsKeysTogether) {
    // Each save moves the clock, the item count and the experience on by
    // one, so keys from two different saves never agree.
    const auto saveForever = [this](const std::function<void()>& ready) {
        playedPastTheTutorial();
        for (int generation = 1;; ++generation) {
            engine::Clock::advance(1);
            data().setItemCount(generation);
            data().setExp(generation);
            backgroundAndDrain();
            // Reported only after the first save is complete, so the parent never kills a child
            // that has stored nothing.
            if (generation == 1) ready();
        }
    };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Closed before the fork so that parent and child do not share an open store. The parent
        // uses it again only after the child has ended.
        keys().close();
        const pid_t child = testing_support::forkWhenReady(saveForever);
        ASSERT_GT(child, 0);
        // Waits 40, 69, 98 and 127 ms, so that the kill falls at different points of the saving
        // loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 29 * round));
        kill(child, SIGKILL);
        // Waits until the child is really gone, so nothing can still be writing when the keys are
        // read.
        waitpid(child, nullptr, 0);

        const int itemCount = keys().getIntegerForKey("ItemCount");
        ASSERT_GT(itemCount, 0);
        // The parent's own clock never moves, so every child starts from kNow and the sum holds in
        // each round.
        EXPECT_EQ(keys().getIntegerForKey("LaunchTime"), kNow + itemCount);
        EXPECT_EQ(keys().getIntegerForKey("BackgroundTime"), kNow + itemCount);
        picojson::value saved;
        ASSERT_EQ(picojson::parse(saved, keys().getStringForKey("SaveData")), "");
        // The experience sits inside the SaveData text while the item count has a key of its own,
        // so this ties the text to the separate keys of the same save.
        EXPECT_EQ(saved.get("Exp").get<std::int64_t>(), itemCount);
    }
}
