// The guided tutorial's layers and the second-round notice, over real rooms
// and scenes with the shipped layouts and texts.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/platform/KeyValueStore.h"
#include "engine/platform/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/Text.h"
#include "game/app/LanguageManager.h"
#include "game/app/ScreenFlow.h"
#include "game/app/ServerConfig.h"
#include "game/room/Item.h"
#include "game/room/SecondRoundLayer.h"
#include "game/room/TutorialLayer.h"
#include "game/script/StoryScene.h"
#include "game/state/EventNames.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/room/RoomTestFixture.h"

namespace {

// Puts a tutorial layer on an empty scene, where a step can be judged alone, or over a real room,
// where bubbles and buttons take part. The stored tutorial number runs one ahead of the page on
// show: a layer entered with 3 plays animation "3" and leaves 4 in the game state.
class TutorialLayerTest : public RoomTest {
protected:
    /// A plain scene running, with a tutorial layer for `step` entered on it.
    /// Held by the caller: a layer past the last step removes itself at once.
    engine::RefPtr<TutorialLayer> showStepOnPlainScene(int step) {
        harness->runScene(engine::Scene::create());
        // The number must be stored before the layer is built, since it decides which page the
        // layer shows.
        data().setTutorialNum(step);
        engine::RefPtr<TutorialLayer> layer(TutorialLayer::create());
        harness->getRunningScene()->addChild(layer.get(), 10000);
        harness->stepFrames(1);
        return layer;
    }
    /// A room at `step` with a tutorial layer for it.
    TutorialLayer* showStepOverRoom(int step) {
        data().setTutorialNum(step);
        // The room has to enter with the number already set, because it decides then whether to
        // add a layer itself.
        enterRoom();
        // The room adds its own at steps 1, 7 and 12.
        if (!lastTutorialLayer()) {
            // Adding one only when the room did not keeps two layers from both moving the number
            // on.
            screenFlow().addTutorialLayer(room());
            harness->stepFrames(1);
        }
        return lastTutorialLayer();
    }
    TutorialLayer* lastTutorialLayer() const {
        TutorialLayer* found = nullptr;
        // Later children overwrite earlier ones, so of two layers the last in child order is
        // returned; without any the result is null.
        for (engine::Node* child : room()->getChildren())
            if (auto* layer = dynamic_cast<TutorialLayer*>(child)) found = layer;
        return found;
    }
    void tapScreen() { harness->tapAt({375, 667}); }
    /// Taps the middle of the step's page (its text box), once the page takes taps.
    void tapPage(const TutorialLayer& layer) {
        // A tap in a page's first moment is ignored, so the wait comes before the touch. It also
        // runs the animation on by the same time.
        harness->stepSeconds(kPageGuardSeconds);
        harness->tapAt(harness->centreOf(*layer.getMainView()->getChildByName("textbox")));
    }
    // Long enough for a new page to begin taking taps, yet twice this time still falls inside the
    // animation of step 10, as the step table expects.
    static constexpr float kPageGuardSeconds = 0.35f;
    bool storySceneIsComing() const {
        // During a change of scene the drawn scene is the fade, which holds the story as its
        // incoming scene. Once the fade is over the cast gives null and the answer is false.
        auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance().getDrawnScene());
        // The empty check has to come before front(), which needs at least one child.
        return fade && !fade->getIncomingScene()->getChildren().empty() &&
               dynamic_cast<StoryScene*>(fade->getIncomingScene()->getChildren().front());
    }
};

// What a tap on the page's text box leads to: the following page in the same layer, the layer's
// removal, or no change at all.
enum class Tap { Next, Close, Nothing };

// One row of the step table. catcherOn is the state of the touch catcher once the page's first
// moment has passed, not at entry.
struct StepCase {
    int step;
    bool looping;
    bool catcherOn;
    Tap tap;
};

TEST_F(TutorialLayerTest, TheStepTableWalkedStepByStep) {
    // Steps 3 and 6 loop with the catcher off because they wait for something done in the room.
    // Step 10 does not loop, but its catcher is still off while the animation runs.
    const StepCase cases[] = {
        {1, false, true, Tap::Next},      {2, false, true, Tap::Next},   {3, true, false, Tap::Nothing},
        {4, false, true, Tap::Next},      {5, false, true, Tap::Next},   {6, true, false, Tap::Nothing},
        {7, false, true, Tap::Close},     {8, false, true, Tap::Next},   {9, false, true, Tap::Close},
        {10, false, false, Tap::Nothing}, {11, false, true, Tap::Close}, {12, false, true, Tap::Close},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        // A new harness drops the previous row's scene. The game state and the analytics carry
        // over, hence the clearing here and the explicit step below.
        harness.emplace();
        analytics().entries.clear();
        const engine::RefPtr<TutorialLayer> layer = showStepOnPlainScene(c.step);
        EXPECT_EQ(data().getTutorialNum(), c.step + 1);
        EXPECT_EQ(layer->getStep(), c.step + 1);
        EXPECT_EQ(layer->getTimeline()->getCurrentAnimationName(), std::to_string(c.step));
        EXPECT_EQ(layer->getTimeline()->isLooping(), c.looping);
        // The catcher is off at first on every page, so checking it earlier would say nothing
        // about the step.
        harness->stepSeconds(kPageGuardSeconds);
        EXPECT_EQ(layer->getCatcher()->isTouchEnabled(), c.catcherOn);
        auto* text =
            dynamic_cast<engine::Text*>(layer->getMainView()->findNode("textbox/text" + std::to_string(c.step)));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), LanguageManager::getString("text" + std::to_string(c.step)));
        // Exactly one entry, labelled with the page on show and not with the stored number: page 3
        // logs "3" while the state already says 4.
        ASSERT_EQ(analytics().events().size(), 1u);
        EXPECT_EQ(analytics().events()[0],
                  (engine::RecordingAnalytics::Entry{"event", "TUTORIAL", "Next", std::to_string(c.step), 0}));

        tapPage(*layer);
        harness->stepFrames(1);
        switch (c.tap) {
        case Tap::Next:
            // Entering added one and turning the page adds another: from step 1 the number goes to
            // 2, then 3, while the animation is "2".
            EXPECT_EQ(data().getTutorialNum(), c.step + 2);
            EXPECT_NE(layer->getParent(), nullptr);
            EXPECT_EQ(layer->getTimeline()->getCurrentAnimationName(), std::to_string(c.step + 1));
            break;
        case Tap::Close:
            EXPECT_EQ(layer->getParent(), nullptr);
            // Closing leaves the number as entry set it, so step 7 stays at 8. Only step 12 ends
            // the tutorial, and its 13 becomes 0.
            EXPECT_EQ(data().getTutorialNum(), c.step == 12 ? 0 : c.step + 1);
            break;
        case Tap::Nothing:
            EXPECT_EQ(data().getTutorialNum(), c.step + 1);
            EXPECT_NE(layer->getParent(), nullptr);
            break;
        }
    }
}

TEST_F(TutorialLayerTest, APageTakesATapOnItselfAndNotInItsFirstMoment) {
    // Step 1 before the fever; 8 and 9 while it runs, with the player tapping bubbles as fast as he can.
    for (int step : {1, 8, 9}) {
        SCOPED_TRACE("step " + std::to_string(step));
        harness.emplace();
        const engine::RefPtr<TutorialLayer> layer = showStepOnPlainScene(step);
        engine::Node* page = layer->getMainView()->getChildByName("textbox");
        ASSERT_NE(page, nullptr);
        // Only one frame has passed since the layer entered, so this tap falls in the page's first
        // moment.
        harness->tapAt(harness->centreOf(*page));
        harness->stepFrames(1);
        EXPECT_EQ(data().getTutorialNum(), step + 1) << "a tap as the page appears is not read as an answer";
        EXPECT_NE(layer->getParent(), nullptr);
        harness->stepSeconds(kPageGuardSeconds);
        // By now the page does take taps, so it is the place of these touches, above, below and
        // left of the text box, that makes them miss.
        for (engine::Vec2 beside : {engine::Vec2{375, 900}, engine::Vec2{375, 100}, engine::Vec2{20, 300}}) {
            harness->tapAt(beside);
            harness->stepFrames(1);
        }
        EXPECT_EQ(data().getTutorialNum(), step + 1) << "taps beside the page do not turn it";
        EXPECT_NE(layer->getParent(), nullptr);
        harness->tapAt(harness->centreOf(*page));
        harness->stepFrames(1);
        // Steps 1 and 8 turn to the next page, step 9 closes the layer; either one counts as an
        // answer.
        EXPECT_TRUE(data().getTutorialNum() == step + 2 || layer->getParent() == nullptr) << "the page answered";
    }
}

TEST_F(TutorialLayerTest, WhileTheTutorialGuidesTheRoomsButtonsLeadNowhere) {
    // Step 3 lets the player act on the room, where the bubble is; a conversation there would have no way back.
    showStepOverRoom(3);
    // A conversation coming back does not wake the talk button either.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(event_names::kTalkCount);
    for (const char* button :
         {"Footer/TalkBtn", "Footer/AlbumBtn", "Footer/MovieBtn", "Right/ShareBtn", "Right/ConfigBtn"}) {
        SCOPED_TRACE(button);
        auto* widget = dynamic_cast<engine::Widget*>(node(button));
        ASSERT_NE(widget, nullptr);
        EXPECT_FALSE(widget->isTouchEnabled());
    }
    harness->tapAt(harness->centreOf(*node("Footer/TalkBtn")));
    // Three seconds give a scene change time to show itself, had the tap started one.
    harness->stepSeconds(3.0f);
    EXPECT_EQ(harness->getRunningScene(), room()->getParent()) << "the room is still on show";
}

TEST_F(TutorialLayerTest, InStepFourOnlyTheBubbleInPlaceTwoMovesTheTutorialOn) {
    // With no free place and five full ones the room opens with a bubble everywhere, so places 1
    // and 2 can both be tapped at once.
    data().setEmptyNode({});
    data().setFullNode({1, 2, 3, 4, 5});
    TutorialLayer* layer = showStepOverRoom(3);
    ASSERT_NE(layer, nullptr);
    // The pointing page is number 3, but entering it has already moved the state to 4; this is the
    // step four of the test's name.
    EXPECT_EQ(data().getTutorialNum(), 4);
    // The shield is off: taps reach the room below.
    for (int tap = 0; tap < 5; ++tap)
        tapItem(1);
    harness->stepFrames(1);
    EXPECT_EQ(data().getTutorialNum(), 4) << "the bubble in place 1 does not react";
    // Five taps clear a bubble, the same number that did nothing in place 1, so only the place
    // makes the difference.
    for (int tap = 0; tap < 5; ++tap)
        tapItem(2);
    harness->stepFrames(1);
    EXPECT_EQ(data().getTutorialNum(), 5);
    // The waiting layer turns its own page: animation "4" is on show and the state holds 5.
    EXPECT_EQ(layer->getTimeline()->getCurrentAnimationName(), "4");
    EXPECT_FALSE(layer->getCatcher()->isTouchEnabled()) << "the new page's first moment";
    harness->stepSeconds(kPageGuardSeconds);
    EXPECT_TRUE(layer->getCatcher()->isTouchEnabled());
}

TEST_F(TutorialLayerTest, StepThreesPointerStandsOnTheBubbleOfPlaceTwo) {
    data().setEmptyNode({});
    data().setFullNode({1, 2, 3, 4, 5});
    TutorialLayer* layer = showStepOverRoom(3);
    ASSERT_NE(layer, nullptr);
    engine::Node* pointer = layer->getMainView()->findNode("Pointer");
    Item* bubble = itemAt(2);
    ASSERT_TRUE(pointer && bubble);
    const engine::Size size = bubble->getContentSize();
    // Both points are brought to world coordinates before they are compared: the bubble's centre
    // from its own space, the pointer's position from its parent's, since a node's position is
    // relative to its parent.
    const engine::Vec2 centre = bubble->convertToWorldSpace({size.width / 2, size.height / 2});
    const engine::Vec2 pointed = pointer->getParent()->convertToWorldSpace(pointer->getPosition());
    EXPECT_NEAR(pointed.x, centre.x, 2.0f);
    EXPECT_NEAR(pointed.y, centre.y, 2.0f);
}

TEST_F(TutorialLayerTest, TheFeverAfterClearingEveryBubbleBringsStepSevenInPlaceOfStepSix) {
    data().setEmptyNode({});
    data().setFullNode({1, 2, 3, 4, 5});
    TutorialLayer* waiting = showStepOverRoom(6);
    ASSERT_NE(waiting, nullptr);
    // The layer is removed while the test still asks for its parent, so a reference of the test's
    // own keeps the pointer valid.
    engine::RefPtr<TutorialLayer> keep(waiting);
    EXPECT_EQ(data().getTutorialNum(), 7);
    // Five taps on each of five places, 25 in all, clear every bubble and set off the fever.
    for (int place = 1; place <= 5; ++place)
        for (int tap = 0; tap < 5; ++tap)
            tapItem(place);
    // The fever opening adds the next step's layer at the end of its "In".
    advance(6.0f);
    TutorialLayer* next = lastTutorialLayer();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, waiting);
    EXPECT_EQ(waiting->getParent(), nullptr) << "the answered hint leaves";
    // Step 7's layer has entered and counted itself: 7 became 8.
    EXPECT_EQ(data().getTutorialNum(), 8);
    // Step 7 is a closing page, so one tap on it must leave the room without any layer.
    tapPage(*next);
    harness->stepFrames(1);
    EXPECT_EQ(lastTutorialLayer(), nullptr) << "nothing left over the room";
}

TEST_F(TutorialLayerTest, StepTenTakesATapOnlyAfterItsAnimationAndBuildsOneStory) {
    const engine::RefPtr<TutorialLayer> layer = showStepOnPlainScene(10);
    // The wait inside tapPage ends the page's first moment but not the animation, so it is the
    // animation that holds this tap back.
    tapPage(*layer);
    harness->stepFrames(1);
    EXPECT_FALSE(storySceneIsComing()) << "a tap during the animation does nothing";
    harness->stepSeconds(2.0f);
    EXPECT_TRUE(layer->getCatcher()->isTouchEnabled());
    tapPage(*layer);
    harness->stepFrames(1);
    ASSERT_TRUE(storySceneIsComing());
    // The cast cannot give null here: the assertion above has just found a fade with an incoming
    // scene.
    engine::Scene* incoming =
        dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance().getDrawnScene())->getIncomingScene();
    tapPage(*layer);
    harness->stepFrames(1);
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance().getDrawnScene());
    // The wait before the second tap may outlast the fade. If one is still running, it must lead
    // to the scene built by the first tap and not to another.
    EXPECT_TRUE(!fade || fade->getIncomingScene() == incoming) << "one tap, one story scene";
}

TEST_F(TutorialLayerTest, ALevelUpOnABubblesFifthTapInStepTenShowsStepTenAndWaitsForTheStory) {
    data().setTutorialNum(10);
    data().setEmptyNode({2, 3, 4, 5});
    data().setFullNode({1});
    // Step 10 gives 50 a tap: the fifth tap reaches the goal.
    data().setExp(data().getMaxExp() - 5 * 50);
    enterRoom();
    // The room brings no layer of its own at step 10, so one found later must come from the
    // level-up.
    ASSERT_EQ(lastTutorialLayer(), nullptr);
    for (int tap = 0; tap < 5; ++tap)
        tapItem(1);
    harness->stepFrames(1);
    TutorialLayer* layer = lastTutorialLayer();
    ASSERT_NE(layer, nullptr) << "the level-up brings the layer of step 10";
    // The tap that clears the bubble must leave no item event posted beside the new layer, which
    // has to stay on page 10 until its page is tapped.
    EXPECT_EQ(harness->countPosted(event_names::kTutorialItem), 0u);
    EXPECT_EQ(layer->getTimeline()->getCurrentAnimationName(), "10");
    EXPECT_EQ(data().getTutorialNum(), 11);
    // As when step 10 is shown alone, the page takes no tap until its animation has ended.
    harness->stepSeconds(2.0f);
    tapPage(*layer);
    harness->stepFrames(1);
    EXPECT_TRUE(storySceneIsComing()) << "the tap on the page after the animation starts the chapter";
}

TEST_F(TutorialLayerTest, TheLastTapCompletesTheTutorialAndLogsInFromTheRoom) {
    network_testing::FaultServer server;
    server.stage("/api/account/", {.body = "not yet"});
    // The address is replaced before the room is built, so the login goes to this server and not
    // to the refused port; TearDown puts the usual one back.
    ServerConfig::setServerUrl(server.url(""));
    TutorialLayer* layer = showStepOverRoom(12);
    ASSERT_NE(layer, nullptr);
    // Entering the page logged its "Next"; clearing it makes the later check speak of the closing
    // tap alone.
    analytics().entries.clear();
    tapPage(*layer);
    harness->stepFrames(1);
    EXPECT_EQ(lastTutorialLayer(), nullptr);
    EXPECT_EQ(data().getTutorialNum(), 0);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("Tutorial", -1), 0);
    EXPECT_TRUE(analytics().events().empty()) << "the closing tap logs no Complete";
    // The request is sent in the background, so it has to be answered before the server's list is
    // read.
    harness->answerRequestsInFlight();
    ASSERT_EQ(server.requests().size(), 1u) << "the first server login starts";
    EXPECT_EQ(server.requests()[0].path, "/api/account/");
}

TEST_F(TutorialLayerTest, ALayerBuiltAfterTheLastStepCompletesAtOnceWithItsLabel) {
    // There is no page 13. The layer counts itself as shown, then completes and leaves within its
    // first frame, so it logs "Next" before "Complete".
    const engine::RefPtr<TutorialLayer> layer = showStepOnPlainScene(13);
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(data().getTutorialNum(), 0);
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("Tutorial", -1), 0);
    const auto events = analytics().events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].action, "Next");
    EXPECT_EQ(events[1], (engine::RecordingAnalytics::Entry{"event", "TUTORIAL", "Complete", "13", 0}));
}

TEST_F(TutorialLayerTest, TheStoryChoicesGetTheLayerOfStepElevenOnly) {
    // The opening chapter's choice comes at step 1: no layer there, so the room's first layer still comes.
    for (int step : {1, 2, 7, 10, 12}) {
        data().setTutorialNum(step);
        engine::RefPtr<engine::Node> overlay(screenFlow().storyTutorialOverlay());
        EXPECT_EQ(overlay.get(), nullptr) << "step " << step;
    }
    // Only 11 gives a layer. For the other steps tried above the overlay is null, and a caller has
    // to expect that.
    data().setTutorialNum(11);
    engine::RefPtr<engine::Node> overlay(screenFlow().storyTutorialOverlay());
    EXPECT_NE(dynamic_cast<TutorialLayer*>(overlay.get()), nullptr);
}

TEST_F(TutorialLayerTest, TheSecondRoundNoticeTurnsThreePagesAndLeaves) {
    harness->runScene(engine::Scene::create());
    SecondRoundLayer* layer = SecondRoundLayer::create();
    // The notice takes itself off the scene at the end, and the last check still needs it.
    engine::RefPtr<SecondRoundLayer> keep(layer);
    harness->getRunningScene()->addChild(layer, 10000);
    harness->stepFrames(1);
    EXPECT_EQ(layer->getTimeline()->getCurrentAnimationName(), "1");
    // Unlike the tutorial's pages, this one takes a tap straight after its first frame, anywhere
    // on the screen.
    tapScreen();
    harness->stepFrames(1);
    EXPECT_EQ(layer->getTimeline()->getCurrentAnimationName(), "2");
    tapScreen();
    harness->stepFrames(1);
    EXPECT_EQ(layer->getTimeline()->getCurrentAnimationName(), "3");
    EXPECT_NE(layer->getParent(), nullptr);
    // The third page gets no tap: it leaves by itself within two seconds.
    harness->stepSeconds(2.0f);
    EXPECT_EQ(layer->getParent(), nullptr);
}

} // namespace
