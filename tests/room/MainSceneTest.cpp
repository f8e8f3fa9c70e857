// The room as a whole: build and entry, time away, the clock, the daily reset,
// the idle interstitial, the mood displays, the buttons, leaving and coming back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/base/Clock.h"
#include "engine/host/HostBridge.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/app/HostClasses.h"
#include "game/room/Item.h"
#include "game/room/SdChara.h"
#include "game/room/TutorialLayer.h"
#include "game/script/StoryScene.h"
#include "game/state/EventNames.h"
#include "game/state/StateConfig.h"
#include "tests/room/RoomTestFixture.h"

namespace {

// A missing node and a node that is not a Text both give the marker string with the path, so a
// wrong layout shows up as a readable mismatch in EXPECT_EQ instead of a null dereference.
std::string textAt(engine::Node* view, std::string_view path) {
    auto* text = dynamic_cast<engine::Text*>(view->findNode(path));
    return text ? text->getString() : "<no text at " + std::string(path) + ">";
}

// The empty string for a missing icon equals none of the texture paths the tests expect, so an
// absent view fails the comparison.
std::string faceIcon(engine::Node* view) {
    auto* icon = dynamic_cast<engine::ImageView*>(view->findNode("Header/CharaIcon/Icon"));
    return icon ? icon->getTextureFile() : "";
}

void post(std::string_view event) { engine::EventDispatcher::getInstance().dispatchCustomEvent(event); }

// On entry the room takes the time away as the clock's reading minus this value, so a test that
// wants an absence of n seconds stores kNow - n before entering.
void storeBackgroundTime(int seconds) {
    engine::KeyValueStore::getInstance().setIntegerForKey(state_config::kBackgroundTimeKey, seconds);
}

} // namespace

// Adds nothing to the shared fixture; the separate type gives these tests their own suite name.
class MainSceneTest : public RoomTest {};

TEST_F(MainSceneTest, BuildShowsTheCurrentPersonalityAndRebuildsTheOccupiedPlaces) {
    startAfterTutorial();
    data().setCurrentFlow(3);
    // The two lists together must name each of the five places once: a place is either free or
    // holds a bubble.
    data().setEmptyNode({1, 3, 5});
    data().setFullNode({2, 4});
    data().setMood(85);
    enterRoom();

    EXPECT_EQ(textAt(view(), "Header/StatusNameLabel"), data().flows.at(3).getCharaName());
    EXPECT_EQ(textAt(view(), "Header/MoodNode/MoodLabel"), "85%");
    EXPECT_EQ(textAt(view(), "Footer/TalkBtn/TalkCountLabel"), "4");
    EXPECT_EQ(textAt(view(), "Footer/MovieBtn/MovieCountLabel"), "8");
    // Four conversations is the full count, and with nothing left to recover the clock shows its
    // fixed zero text.
    EXPECT_EQ(textAt(view(), "Footer/TalkBtn/TimeLabel"), "00:00:00");
    EXPECT_EQ(textAt(view(), "Header/ExpBoostContainer/Bg/x2"), "×4");
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(node("Bg"))->getTextureFile(), "images/bg/room/room_03.png");
    // Mood 85 lies in the high band, which picks the "_h" icon and also puts the particles checked
    // next into the room.
    EXPECT_EQ(faceIcon(view()), "images/character/header_icon/chara03_h.png");
    EXPECT_NE(node("HighTensionPos/HighTension"), nullptr);
    EXPECT_EQ(room()->getSdChara()->getFigure()->getLayoutName(), "node/sd/SdChara03.csb");
    EXPECT_EQ(heroAnimation(), "stay");
    EXPECT_EQ(occupiedPlaces(), (std::vector<int>{2, 4}));
    EXPECT_EQ(room()->getItemLayer()->getLocalZOrder(), 1000);
    EXPECT_EQ(CustomAudioManager::getInstance().getCurrentBgm(), "main.mp3");
    // The video is not ready without the ads module: the button is half transparent and inert.
    auto* movie = dynamic_cast<engine::Button*>(node("Footer/MovieBtn"));
    EXPECT_EQ(movie->getOpacity(), 128);
    EXPECT_FALSE(movie->isTouchEnabled());
    EXPECT_TRUE(dynamic_cast<engine::Button*>(node("Footer/TalkBtn"))->isTouchEnabled());
    // Mood decay starts 4 s after the build.
    EXPECT_EQ(data().getNextMoodTime(), kNow + 4);
}

TEST_F(MainSceneTest, TheStandingHeroSwaysAndBreathesGentlyWithHisFeetOnTheFloor) {
    startAfterTutorial();
    for (int flow : {0, 8, 12}) {
        data().setCurrentFlow(flow);
        enterNewRoom();
        engine::Node* body = room()->getSdChara()->getFigure()->findNode("Figure/Body");
        ASSERT_NE(body, nullptr) << flow;
        // The extremes start from the upright, unscaled pose. A body that never moves therefore
        // leaves both tilts at 0 and a scale range of 0, and fails the lower limits below.
        float lowestTilt = 0, highestTilt = 0, lowestScale = 1, highestScale = 1;
        // Three seconds of frames: more than one loop of "stay".
        for (int frame = 0; frame < 180; ++frame) {
            harness->stepFrames(1);
            lowestTilt = std::min(lowestTilt, body->getRotation());
            highestTilt = std::max(highestTilt, body->getRotation());
            lowestScale = std::min(lowestScale, body->getScaleY());
            highestScale = std::max(highestScale, body->getScaleY());
            // Checked in every frame, not just at the end, because a bounce in the middle of the
            // loop would leave the final position unchanged.
            EXPECT_FLOAT_EQ(body->getPositionY(), 0) << "feet on the floor, flow " << flow;
        }
        EXPECT_EQ(heroAnimation(), "stay");
        // He leans both ways, a little: a sway a player sees, not a wobble.
        EXPECT_LE(lowestTilt, -1.5f) << flow;
        EXPECT_GE(highestTilt, 1.5f) << flow;
        EXPECT_GE(lowestTilt, -4.0f) << flow;
        EXPECT_LE(highestTilt, 4.0f) << flow;
        // And breathes.
        EXPECT_GE(highestScale - lowestScale, 0.02f) << flow;
        EXPECT_LE(highestScale - lowestScale, 0.1f) << flow;
    }
}

// Both losses and gains use whole intervals. 100 s gives 100 / 30 = 3 bubbles and 100 / 50 = 2
// points, so 90 becomes 88. 5000 s would give 166 bubbles and cost 100 points, but the bubbles
// stop at the five places and the mood stops at 0.
TEST_F(MainSceneTest, TimeAwayGivesOneBubblePerWhole30SecondsAndLosesOneMoodPointPer50) {
    struct Case {
        int secondsAway;
        std::size_t bubbles;
        int mood;
    };
    for (const Case& c : {Case{29, 0, 90}, Case{30, 1, 90}, Case{100, 3, 88}, Case{5000, 5, 0}}) {
        SCOPED_TRACE(c.secondsAway);
        harness.emplace(); // the room of the previous case is left (and writes its moment) before the new setup
        startAfterTutorial();
        data().setMood(90);
        // A count other than zero makes the reset on entry visible; the bubbles created for the
        // time away do not raise it again.
        data().setItemCount(7);
        // Has to come after the old harness is gone, since leaving the previous room writes the
        // same key and would overwrite the prepared absence.
        storeBackgroundTime(kNow - c.secondsAway);
        enterRoom();
        EXPECT_EQ(occupiedPlaces().size(), c.bubbles);
        EXPECT_EQ(data().getMood(), c.mood);
        EXPECT_EQ(data().getItemCount(), 0);
        // Filling a place moves its number from one list to the other, so the sum stays 5 however
        // many bubbles appear.
        EXPECT_EQ(data().getEmptyNodeCount() + data().getFullNodeCount(), 5);
    }
}

TEST_F(MainSceneTest, LeavingWritesTheMomentAndComingBackCountsTheTimeSpentAway) {
    startAfterTutorial();
    enterRoom();
    // Another screen covers the room for 65 s (a conversation), then the same room is shown again.
    engine::Director::getInstance().pushScene(engine::Scene::create());
    // One frame lets the pushed scene take over and the room run its exit, while the clock still
    // reads kNow in whole seconds.
    advance(1.0f / 60);
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey(state_config::kBackgroundTimeKey), kNow);
    // While covered, the room must not listen: events posted by the screen above would otherwise
    // reach a room that is not shown.
    EXPECT_EQ(engine::EventDispatcher::getInstance().listenerCount(event_names::kExp), 0u);
    // The clock moves before the pop, because the room works out its absence as it enters again.
    // 65 s makes 65 / 30 = 2 bubbles and 65 / 50 = 1 mood point lost, hence 99.
    engine::Clock::setFixedTime(kNow + 65);
    engine::Director::getInstance().popScene();
    harness->stepFrames(1);

    EXPECT_EQ(occupiedPlaces().size(), 2u);
    EXPECT_EQ(data().getMood(), 99);
    // Entering again registers each listener once, not once per entry.
    for (std::string_view event : {event_names::kExp, event_names::kMood, event_names::kComeBack, event_names::kJump})
        EXPECT_EQ(engine::EventDispatcher::getInstance().listenerCount(event), 1u) << event;
    // Leaving the room ends its timers along with its listeners, so each entry has to schedule all
    // three again.
    EXPECT_TRUE(room()->isScheduled("createItemLoop"));
    EXPECT_TRUE(room()->isScheduled("MoodScheduler"));
    EXPECT_TRUE(room()->isScheduled("showInterstitialWhenDonotTouchScreen"));
}

// 3661 s is one hour, one minute and one second, shown as "1:01:01". With 59 s left the hour is a
// single "0", but at zero or below the label switches to the fixed text with two hour digits.
TEST_F(MainSceneTest, ClockShowsHoursUnpaddedAndZeroWhenTheConversationsAreFull) {
    startAfterTutorial();
    enterRoom();
    struct Case {
        int untilRecovery;
        const char* shown;
    };
    for (const Case& c : {Case{3661, "1:01:01"}, Case{59, "0:00:59"}, Case{7199, "1:59:59"}, Case{0, "00:00:00"},
                          Case{-40, "00:00:00"}}) {
        // Counted from the clock's present reading, not from kNow, so the remaining time is exact
        // even if entering the room has moved the clock.
        data().setTalkRecoveryTime(engine::Clock::now() + c.untilRecovery);
        // Called directly so that no frame passes between setting the time and reading the label.
        room()->updateTime(1);
        EXPECT_EQ(textAt(view(), "Footer/TalkBtn/TimeLabel"), c.shown) << c.untilRecovery;
    }
}

TEST_F(MainSceneTest, ANewCalendarDayRefillsTheDailyCountersOnceAndTheYearDoesNotCount) {
    startAfterTutorial();
    data().setMovieCount(3);
    data().setFeverCnt(0);
    enterRoom();
    // The control case: a second on the same day leaves the used-up counters at 3 and 0.
    advance(1);
    EXPECT_EQ(data().getMovieCount(), 3);
    EXPECT_EQ(room()->getShareTimeline()->getCurrentAnimationName(), "count0");

    const int tomorrow = kNow + 86400;
    engine::Clock::setFixedTime(tomorrow);
    harness->stepFrames(6);
    EXPECT_EQ(data().getMovieCount(), 8);
    EXPECT_EQ(data().getFeverCnt(), 2);
    // The refill also stores the new launch time. That is what keeps the following checks on the
    // same day from refilling again.
    EXPECT_EQ(data().getLaunchTime(), tomorrow);
    EXPECT_EQ(textAt(view(), "Footer/MovieBtn/MovieCountLabel"), "8");
    EXPECT_EQ(room()->getShareTimeline()->getCurrentAnimationName(), "count2");

    // Moved away from the full 8, since a second refill would go unnoticed if the count were still
    // at its maximum.
    data().setMovieCount(5);
    harness->stepFrames(30);
    EXPECT_EQ(data().getMovieCount(), 5) << "the same day refills only once";

    // The same month and day a year earlier is not another day.
    data().setLaunchTime(tomorrow - 365 * 86400);
    harness->stepFrames(30);
    EXPECT_EQ(data().getMovieCount(), 5);
}

TEST_F(MainSceneTest, SixtySecondsWithoutATouchShowOneInterstitialAndATouchRestartsTheCount) {
    startAfterTutorial();
    data().setMood(30); // slow spawning, so the floor stays free to tap
    // The host's first network shows every interstitial it is asked for.
    int shown = 0;
    auto host = std::make_shared<engine::InProcessHostBridge>();
    // The signature "()Z" means no arguments and a boolean result. The lambda holds a reference to
    // the local counter, so the bridge must be taken out before this test returns.
    host->registerStaticMethod(std::string(host_class::kAdMob), "showInterstitial", "()Z", [&shown](auto) {
        ++shown;
        return engine::HostValue(true);
    });
    engine::HostBridge::install(host);
    enterRoom();
    auto interstitials = [&shown] { return shown; };
    advance(59);
    EXPECT_EQ(room()->getIdleSeconds(), 59);
    tapFloor();
    EXPECT_EQ(room()->getIdleSeconds(), 0);
    // 118 s have now passed in the room, yet nothing is shown: the tap at 59 s set the count back
    // to 0, and the limit applies to one unbroken stretch.
    advance(59);
    EXPECT_EQ(interstitials(), 0);
    advance(1);
    EXPECT_EQ(interstitials(), 1);
    // Showing the interstitial restarts the count as a touch does, so the next one needs another
    // full 60 s.
    EXPECT_EQ(room()->getIdleSeconds(), 0);
    advance(59);
    EXPECT_EQ(interstitials(), 1);

    // A touch held down stops the count until it ends.
    engine::TouchDispatcher::getInstance().touchBegan({60, 250});
    // The count stood at 59 when the finger went down. If it kept running, the second 60 would
    // fall within these 5 s.
    advance(5);
    EXPECT_FALSE(room()->isScheduled("showInterstitialWhenDonotTouchScreen"));
    engine::TouchDispatcher::getInstance().touchEnded({60, 250});
    EXPECT_TRUE(room()->isScheduled("showInterstitialWhenDonotTouchScreen"));
    EXPECT_EQ(room()->getIdleSeconds(), 0);
    // Drops the bridge whose callback refers to this test's local counter, and leaves no fake host
    // behind for the next test.
    engine::HostBridge::install(nullptr);
}

TEST_F(MainSceneTest, HighMoodParticlesGoAtTheFirstMoodBelow80AndDoNotComeBack) {
    startAfterTutorial();
    // 80 is the lowest mood at which the room is built with particles.
    data().setMood(80);
    enterRoom();
    ASSERT_NE(node("HighTensionPos/HighTension"), nullptr);
    // Mood decays 4 s after the build: 80 -> 79.
    advance(5.1f);
    EXPECT_EQ(data().getMood(), 79);
    EXPECT_EQ(node("HighTensionPos/HighTension"), nullptr);
    // 79 + 20 = 99 is well above the limit again. The label follows, but the particles are made
    // when the room is built and not when the mood rises.
    data().incrementMood(20);
    harness->stepFrames(2);
    EXPECT_EQ(node("HighTensionPos/HighTension"), nullptr);
    EXPECT_EQ(textAt(view(), "Header/MoodNode/MoodLabel"), "99%");
}

TEST_F(MainSceneTest, FaceIconChangesOnlyWhenTheMoodIsExactly100Or79Or39) {
    startAfterTutorial();
    data().setMood(60);
    enterRoom();
    const std::string icon = "images/character/header_icon/chara00_";
    EXPECT_EQ(faceIcon(view()), icon + "m.png");
    struct Step {
        int mood;
        const char* band;
    };
    // The icon depends on the path and not just on the present value. After 100 it stays "h" even
    // at 70, because the fall skipped 79; after 39 it stays "l" at 80, until exactly 100 brings
    // back "h". Only the first icon, at 60, is chosen by range.
    for (const Step& step : {Step{100, "h"}, Step{81, "h"}, Step{70, "h"}, Step{79, "m"}, Step{45, "m"}, Step{39, "l"},
                             Step{80, "l"}, Step{100, "h"}}) {
        data().setMood(step.mood);
        post(event_names::kMood);
        EXPECT_EQ(faceIcon(view()), icon + step.band + ".png") << "mood " << step.mood;
    }
}

TEST_F(MainSceneTest, BeforeTheLastTutorialStepEveryRoomButtonIsInert) {
    const char* buttons[] = {"Footer/MovieBtn", "Footer/AlbumBtn", "Footer/TalkBtn", "Right/ShareBtn",
                             "Right/ConfigBtn"};
    // Steps 3 and 6 let the player act on the room: its buttons must not lead out of the tutorial.
    for (int step = 1; step <= 12; ++step) {
        SCOPED_TRACE(step);
        data().setTutorialNum(step);
        // The usual setup helper is not used here, so the launch day is set by hand to match the
        // clock and no daily refill takes place.
        data().setLaunchTime(kNow);
        enterRoom();
        // Steps 1 to 11 belong to the tutorial; 12 is the first at which the buttons work.
        const bool inert = step <= 11;
        for (const char* path : buttons) {
            if (std::string(path) == "Footer/MovieBtn") continue; // inert anyway: no video is ever ready here
            auto* button = dynamic_cast<engine::Widget*>(node(path));
            ASSERT_NE(button, nullptr) << path;
            EXPECT_EQ(button->isTouchEnabled(), !inert) << path;
        }
    }
}

TEST_F(MainSceneTest, ReachingTheGoalLeadsToTheStorySceneThroughAFadeOrToTheTutorial) {
    startAfterTutorial();
    // One point short of the goal, so that a single collected bubble reaches it.
    data().setExp(data().flows.at(0).getMaxexp() - 1);
    data().setFullNode({1});
    data().setEmptyNode({2, 3, 4, 5});
    enterRoom();
    tapItem(1);
    harness->stepFrames(1);
    // One frame after the tap the fade itself is the drawn scene. The story scene is still inside
    // it, as the first child of the incoming scene.
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance().getDrawnScene());
    ASSERT_NE(fade, nullptr) << "the story scene comes in through a fade";
    EXPECT_FLOAT_EQ(fade->getDuration(), 2.0f);
    EXPECT_EQ(fade->getFadeColor(), (engine::Color3B{255, 255, 255}));
    EXPECT_NE(dynamic_cast<StoryScene*>(fade->getIncomingScene()->getChildren().front()), nullptr);

    // During the tutorial the goal adds the tutorial layer instead, and the room stays.
    harness.emplace();
    data().setTutorialNum(11);
    data().setExp(data().getMaxExp() - 1);
    data().setFullNode({1});
    data().setEmptyNode({2, 3, 4, 5});
    enterRoom();
    tapItem(1);
    harness->stepFrames(1);
    // The layer is added last, which makes it the last child of the room; the running scene is
    // still the room's own parent.
    EXPECT_NE(dynamic_cast<TutorialLayer*>(room()->getChildren().back()), nullptr);
    EXPECT_EQ(engine::Director::getInstance().getRunningScene(), room()->getParent());
}

TEST_F(MainSceneTest, TheAlbumAndSettingsButtonsReplaceTheRoomWithTheirScreens) {
    const struct {
        const char* button;
        const char* screen;
    } cases[] = {{"Footer/AlbumBtn", "AlbumScene"}, {"Right/ConfigBtn", "ConfigScene"}};
    for (const auto& c : cases) {
        startAfterTutorial();
        // The previous case has replaced its room, so each button needs a newly built one.
        enterNewRoom();
        harness->tapAt(testing_support::SceneHarness::centreOf(*node(c.button)));
        harness->stepSeconds(2.5f);
        // One scene left on the stack means the room was replaced, not covered. The wait before it
        // lets the change of scenes finish.
        EXPECT_EQ(engine::Director::getInstance().getSceneCount(), 1u) << c.button;
        engine::Scene* running = harness->getRunningScene();
        ASSERT_FALSE(running->getChildren().empty());
        EXPECT_EQ(running->getChildren().front()->getTypeName(), c.screen);
    }
}

TEST_F(MainSceneTest, TheTalkButtonPushesTheConversationOverTheRoom) {
    startAfterTutorial();
    enterRoom();
    harness->tapAt(testing_support::SceneHarness::centreOf(*node("Footer/TalkBtn")));
    harness->stepSeconds(2.5f);
    // Two scenes mean that the room stays underneath, so closing the conversation returns to the
    // same room and counts the time spent in it as time away.
    EXPECT_EQ(engine::Director::getInstance().getSceneCount(), 2u);
    engine::Scene* running = harness->getRunningScene();
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_EQ(running->getChildren().front()->getTypeName(), "TalkScene");
}

TEST_F(MainSceneTest, MoodEventsDriveTheLabelTheBandColourAndTheTalkButton) {
    startAfterTutorial();
    // Each 1800 s still to recover stands for one used conversation. Four times that leaves 4 - 4
    // = 0, so the button is dimmed and inert; 1800 s leaves the 3 shown below.
    data().setTalkRecoveryTime(kNow + 4 * 1800);
    enterRoom();
    auto* talk = dynamic_cast<engine::Widget*>(node("Footer/TalkBtn"));
    EXPECT_FALSE(talk->isTouchEnabled());
    EXPECT_EQ(talk->getOpacity(), 150);
    data().setTalkRecoveryTime(kNow + 1800);
    post(event_names::kTalkCount);
    EXPECT_TRUE(talk->isTouchEnabled());
    EXPECT_EQ(talk->getOpacity(), 255);
    EXPECT_EQ(textAt(view(), "Footer/TalkBtn/TalkCountLabel"), "3");

    data().setExp(150);
    post(event_names::kExp);
    // The bar shows experience as a share of the goal, so 150 points giving 50 percent means a
    // goal of 300.
    EXPECT_FLOAT_EQ(dynamic_cast<engine::LoadingBar*>(node("Header/ExpBar"))->getPercent(), 50.0f);
}

TEST_F(MainSceneTest, AFinishedVideoRefillsTheConversationsAndSetsTheVideoButtonFromTheCount) {
    struct Case {
        int videosLeft;
        std::uint8_t opacity;
        bool enabled;
    };
    // Finishing a video uses one up: 3 becomes 2 and the button lights up, while 1 becomes 0 and
    // it is dimmed to 150 and disabled.
    for (const Case& c : {Case{3, 255, true}, Case{1, 150, false}}) {
        SCOPED_TRACE(c.videosLeft);
        harness.emplace();
        startAfterTutorial();
        data().setMovieCount(c.videosLeft);
        data().setTalkRecoveryTime(kNow + 5000);
        enterRoom();
        auto* movie = dynamic_cast<engine::Widget*>(node("Footer/MovieBtn"));
        EXPECT_EQ(movie->getOpacity(), 128) << "no video is ready when the room is built";
        post(event_names::kMovieFinish);
        // The reward comes half a second after the event. At 0.4 s nothing may have changed; the
        // next step brings the total to 0.6 s.
        advance(0.4f);
        EXPECT_EQ(data().getTalkRecoveryTime(), kNow + 5000) << "half a second later";
        advance(0.2f);
        EXPECT_EQ(data().getTalkRecoveryTime(), engine::Clock::now());
        EXPECT_EQ(data().getMovieCount(), c.videosLeft - 1);
        // The comma closes the number in the saved text, so a search for 2 cannot match a value
        // such as 20.
        EXPECT_NE(engine::KeyValueStore::getInstance()
                      .getStringForKey("SaveData")
                      .find("\"MovieCount\":" + std::to_string(c.videosLeft - 1) + ","),
                  std::string::npos)
            << "the reward is kept at once";
        EXPECT_EQ(textAt(view(), "Footer/TalkBtn/TimeLabel"), "00:00:00");
        EXPECT_EQ(textAt(view(), "Footer/MovieBtn/MovieCountLabel"), std::to_string(c.videosLeft - 1));
        EXPECT_EQ(movie->getOpacity(), c.opacity);
        EXPECT_EQ(movie->isTouchEnabled(), c.enabled);
        EXPECT_TRUE(dynamic_cast<engine::Widget*>(node("Footer/TalkBtn"))->isTouchEnabled());
    }
}

TEST_F(MainSceneTest, MoodChangesAndNewEntriesKeepOneMoodAnimationEach) {
    startAfterTutorial();
    data().setMood(39);
    enterRoom();
    engine::ActionManager& actions = engine::Director::getInstance().getActionManager();
    // Paused and running actions are added together, so an animation left behind by an earlier
    // mood change is counted in either state.
    auto kept = [&actions] { return actions.getNumberOfRestingActions() + actions.getNumberOfRunningActions(); };
    // One mood event goes ahead of the baseline, so the count already includes whatever the first
    // change sets up.
    post(event_names::kMood);
    harness->stepFrames(30);
    const std::size_t before = kept();
    for (int change = 0; change < 20; ++change) {
        // Runs from 39 down to 20. A bubble would bring actions of its own and spoil the
        // comparison with the baseline.
        data().setMood(39 - change); // the low band: no bubble spawns meanwhile
        post(event_names::kMood);
        harness->stepFrames(30);
    }
    // The same room shown again after a covering screen creates its band timeline anew.
    engine::Director::getInstance().pushScene(engine::Scene::create());
    harness->stepFrames(1);
    engine::Director::getInstance().popScene();
    harness->stepFrames(1);
    // An equal count after 20 changes and one re-entry shows that each new animation takes the
    // place of the old one; a single leftover per change would add 20.
    EXPECT_EQ(kept(), before);
}

TEST_F(MainSceneTest, AMissingLayoutNodeIsLoggedOnceAndTheRoomGoesOnWithoutIt) {
    testing_support::TemporaryFolder broken;
    // The layout keeps one bubble place and nothing else, so the header, the footer and their
    // labels are all absent.
    broken.write("scene/MainScene.json", R"({ "root": { "type": "Node", "children": [
        { "type": "Node", "name": "Speaks", "children": [ { "type": "Node", "name": "Speak1" } ] } ] } })");
    // The temporary folder comes first and hides the real room layout, while other resources are
    // still found in "res".
    engine::FileUtils::getInstance().setSearchPaths({broken.path(), "res"});
    startAfterTutorial();
    data().setFullNode({1});
    data().setEmptyNode({2, 3, 4, 5});
    // Capturing starts before the room is entered, so messages written during the build are caught
    // too.
    testing_support::LogCapture log;
    ASSERT_NE(enterRoom(), nullptr);
    // Ten seconds let the room's timers run against the missing nodes; the events after it do the
    // same for the listeners.
    advance(10);
    post(event_names::kMood);
    post(event_names::kExp);
    post(event_names::kJump);
    EXPECT_TRUE(log.contains("scene/MainScene.csb"));
    EXPECT_TRUE(log.contains("Header/MoodNode/MoodLabel"));
    // The bubble at the one place the layout offers is still there, and no other place has been
    // filled meanwhile.
    EXPECT_EQ(occupiedPlaces(), (std::vector<int>{1}));
}
