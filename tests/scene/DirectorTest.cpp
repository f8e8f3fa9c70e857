/*
 * Steps the Director frame by frame and checks the exact order of the lifecycle callbacks that
 * scenes write into one shared journal. A typical test puts a first scene on stage, clears the
 * journal, asks for a change such as a replace, push, pop or reset, and then steps the harness
 * before it reads the journal. The fades last 2 s, so 2.1 s of stepping covers a whole one, while
 * stops after one frame or 1.9 s look inside it. The later tests cover timers, touches, custom
 * events and pausing around the same scene changes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/MainThreadQueue.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/Widget.h"
#include "tests/scene/RecordingScene.h"
#include "tests/support/SceneHarness.h"

using engine::Color3B;
using engine::Director;
using engine::TransitionFade;
using scene_tests::Journal;
using scene_tests::RecordingScene;
using testing::ElementsAre;

namespace {

constexpr Color3B kWhite{255, 255, 255};

// gtest builds a new fixture for each test, so the journal starts empty every time, while the
// Director behind getInstance() is one object that all the tests share.
class DirectorTest : public testing::Test {
protected:
    // Declared first: the harness's reset at the end still writes exit callbacks into it.
    Journal journal;
    testing_support::SceneHarness harness;
    Director& director = Director::getInstance();

    // The label becomes the prefix of the journal entries, as in "A.enter". Scenes of one test
    // write to the same journal, which is what makes the order between two scenes checkable.
    RecordingScene* scene(const char* label) { return RecordingScene::create(label, journal); }
    // The step lengths in the tests rest on these 2 s, which are 120 frames of 1/60 s. A different
    // length would mean new values for the 1.9 s and 2.1 s steps and for the tick counts.
    TransitionFade* fade(RecordingScene* incoming) { return TransitionFade::create(2.0f, incoming, kWhite); }
};

TEST_F(DirectorTest, FirstSceneEntersOnTheNextStep) {
    director.runWithScene(scene("A"));
    // Read before any step, so a callback made from inside runWithScene would show up here.
    EXPECT_TRUE(journal.empty());
    harness.stepFrames(1);
    EXPECT_THAT(journal, ElementsAre("A.enter", "A.enterFinished"));
    EXPECT_EQ(director.getSceneCount(), 1u);
}

TEST_F(DirectorTest, ReplaceWithoutTransitionExitsBeforeTheNewSceneEnters) {
    harness.runScene(scene("A"));
    journal.clear();
    director.replaceScene(scene("B"));
    harness.stepFrames(1);
    // Without a transition the old scene is gone, cleanup included, before the new one enters, so
    // the two never overlap. A fade gives a different order.
    EXPECT_THAT(journal, ElementsAre("A.exitStarted", "A.exit", "A.cleanup", "B.enter", "B.enterFinished"));
}

TEST_F(DirectorTest, ReplaceWithFadeRunsTheCallbacksAcrossTheTransition) {
    harness.runScene(scene("A"));
    journal.clear();
    RecordingScene* b = scene("B");
    director.replaceScene(fade(b));
    harness.stepFrames(1);
    // Both scenes are halfway here: A has only started to leave and B has not finished entering.
    // The other three callbacks wait for the end of the fade.
    EXPECT_THAT(journal, ElementsAre("A.exitStarted", "B.enter"));
    EXPECT_TRUE(director.isInTransition());
    // The running scene is the incoming one from the first frame on, not the TransitionFade
    // wrapped around it.
    EXPECT_EQ(director.getRunningScene(), b);

    // One frame plus 1.9 s is about 1.92 s, just short of the end; the further 0.2 s goes past it.
    harness.stepSeconds(1.9f);
    EXPECT_EQ(journal.size(), 2u) << "nothing more happens during the fade";
    harness.stepSeconds(0.2f);
    EXPECT_THAT(journal, ElementsAre("A.exitStarted", "B.enter", "A.exit", "A.cleanup", "B.enterFinished"));
    EXPECT_FALSE(director.isInTransition());
    EXPECT_EQ(director.getDrawnScene(), b);
}

TEST_F(DirectorTest, PushWithFadeKeepsTheCoveredSceneAndPopBringsItBack) {
    harness.runScene(scene("Room"));
    journal.clear();
    director.pushScene(fade(scene("Talk")));
    harness.stepSeconds(2.1f);
    // There is no Room.cleanup: a covered scene exits but stays on the stack, ready to enter
    // again.
    EXPECT_THAT(journal, ElementsAre("Room.exitStarted", "Talk.enter", "Room.exit", "Talk.enterFinished"));
    EXPECT_EQ(director.getSceneCount(), 2u);

    journal.clear();
    // The callback is handed the scene about to be uncovered and returns the transition that wraps
    // it, so the caller need not keep a pointer to that scene.
    director.popScene([](engine::Scene* below) { return TransitionFade::create(2.0f, below, kWhite); });
    harness.stepSeconds(2.1f);
    EXPECT_THAT(journal,
                ElementsAre("Talk.exitStarted", "Room.enter", "Talk.exit", "Talk.cleanup", "Room.enterFinished"));
    EXPECT_EQ(director.getSceneCount(), 1u);
}

TEST_F(DirectorTest, PopWithoutTransitionShowsTheSceneBelowAtOnce) {
    harness.runScene(scene("Room"));
    director.pushScene(scene("Talk"));
    harness.stepFrames(1);
    journal.clear();
    director.popScene();
    harness.stepFrames(1);
    EXPECT_THAT(journal,
                ElementsAre("Talk.exitStarted", "Talk.exit", "Talk.cleanup", "Room.enter", "Room.enterFinished"));
}

TEST_F(DirectorTest, ResetToSceneDiscardsTheCoveredScenes) {
    harness.runScene(scene("Room"));
    director.pushScene(scene("Talk"));
    harness.stepFrames(1);
    journal.clear();
    director.resetToScene(fade(scene("NewRoom")));
    harness.stepSeconds(2.1f);
    // Room had already exited when Talk covered it, so cleanup is all it still has to get, and
    // that comes last, after the fade has finished.
    EXPECT_THAT(journal, ElementsAre("Talk.exitStarted", "NewRoom.enter", "Talk.exit", "Talk.cleanup",
                                     "NewRoom.enterFinished", "Room.cleanup"));
    EXPECT_EQ(director.getSceneCount(), 1u);
}

TEST_F(DirectorTest, PopToRootUnwindsEveryCoveredScene) {
    harness.runScene(scene("Root"));
    director.pushScene(scene("Middle"));
    harness.stepFrames(1);
    director.pushScene(scene("Top"));
    harness.stepFrames(1);
    journal.clear();
    director.popToRootScene();
    harness.stepFrames(1);
    // Middle never enters on the way down. It had exited when Top covered it, so it only gets its
    // cleanup, after Root has entered.
    EXPECT_THAT(journal, ElementsAre("Top.exitStarted", "Top.exit", "Top.cleanup", "Root.enter", "Root.enterFinished",
                                     "Middle.cleanup"));
    EXPECT_EQ(director.getSceneCount(), 1u);
}

TEST_F(DirectorTest, PopToRootWithFadeUnwindsTheStackAcrossTheTransition) {
    harness.runScene(scene("Room"));
    director.pushScene(scene("Album"));
    harness.stepFrames(1);
    director.pushScene(scene("Special"));
    harness.stepFrames(1);
    journal.clear();
    director.popToRootScene([](engine::Scene* root) { return TransitionFade::create(2.0f, root, kWhite); });
    harness.stepFrames(1);
    EXPECT_THAT(journal, ElementsAre("Special.exitStarted", "Room.enter"));
    EXPECT_TRUE(director.isInTransition());
    // The count drops when the fade begins, although Album.cleanup arrives only when it ends.
    EXPECT_EQ(director.getSceneCount(), 1u);
    harness.stepSeconds(1.9f);
    EXPECT_EQ(journal.size(), 2u);
    harness.stepSeconds(0.2f);
    EXPECT_THAT(journal, ElementsAre("Special.exitStarted", "Room.enter", "Special.exit", "Special.cleanup",
                                     "Room.enterFinished", "Album.cleanup"));
    EXPECT_FALSE(director.isInTransition());

    journal.clear();
    director.popToRootScene([](engine::Scene* root) { return TransitionFade::create(2.0f, root, kWhite); });
    harness.stepSeconds(2.1f);
    EXPECT_TRUE(journal.empty()) << "already at the root: nothing happens";
}

TEST_F(DirectorTest, PoppingTheLastSceneLeavesNothingRunning) {
    harness.runScene(scene("Only"));
    director.popScene();
    harness.stepFrames(1);
    EXPECT_EQ(director.getRunningScene(), nullptr);
    EXPECT_EQ(director.getSceneCount(), 0u);
    // A frame with an empty stack. It has no expectation of its own and passes by not failing with
    // nothing to run.
    harness.stepFrames(1);
}

TEST_F(DirectorTest, BothScenesKeepTheirTimersDuringAFade) {
    harness.runScene(scene("A"));
    int outgoing = 0;
    int incoming = 0;
    // An interval of 0 fires once per frame, so both counters count frames.
    director.getRunningScene()->schedule([&](float) { ++outgoing; }, 0, "tick");
    RecordingScene* b = scene("B");
    b->schedule([&](float) { ++incoming; }, 0, "tick");
    director.replaceScene(fade(b));
    harness.stepSeconds(1.0f);
    EXPECT_EQ(outgoing, 60);
    EXPECT_EQ(incoming, 60);
    // Another 90 frames: B reaches 60 + 90 = 150, while A stops at 2 s x 60 = 120.
    harness.stepSeconds(1.5f);
    EXPECT_EQ(outgoing, 120) << "the outgoing scene stops on the frame the 2 s fade ends";
    EXPECT_EQ(incoming, 150);
}

TEST_F(DirectorTest, ASceneMayReplaceItselfFromItsOwnCallback) {
    harness.runScene(scene("A"));
    journal.clear();
    RecordingScene* a = static_cast<RecordingScene*>(director.getRunningScene());
    // The request comes while A's own timer callback is still running, so A must not be torn down
    // before that callback returns.
    a->scheduleOnce([this](float) { director.replaceScene(scene("B")); }, 0.5f, "leave");
    harness.stepSeconds(1.0f);
    EXPECT_THAT(journal, ElementsAre("A.exitStarted", "A.exit", "A.cleanup", "B.enter", "B.enterFinished"));
}

TEST_F(DirectorTest, ARequestDuringAFadeCompletesThatFadeFirst) {
    harness.runScene(scene("A"));
    director.replaceScene(fade(scene("B")));
    harness.stepFrames(10);
    journal.clear();
    director.replaceScene(scene("C"));
    harness.stepFrames(1);
    // The first three entries finish the interrupted fade, all within this one frame. Only then
    // does B leave for C in the plain order, so B still gets enterFinished before exitStarted.
    EXPECT_THAT(journal, ElementsAre("A.exit", "A.cleanup", "B.enterFinished", "B.exitStarted", "B.exit", "B.cleanup",
                                     "C.enter", "C.enterFinished"));
}

TEST_F(DirectorTest, FadeAlphaRisesToFullAtHalfTimeAndFallsBack) {
    harness.runScene(scene("A"));
    // The pointer is last read at about 1.92 s, while the fade still runs, so the test does not
    // depend on what becomes of the transition afterwards.
    TransitionFade* transition = fade(scene("B"));
    director.replaceScene(transition);
    harness.stepFrames(1);
    EXPECT_FALSE(transition->isShowingIncoming());
    harness.stepSeconds(1.0f);
    EXPECT_TRUE(transition->isShowingIncoming());
    EXPECT_GE(transition->getFadeAlpha(), 250);
    // If the alpha falls evenly over the second half, the 0.083 s left at this point give about
    // 255 x 0.083 = 21, under the limit of 30.
    harness.stepSeconds(0.9f);
    EXPECT_LT(transition->getFadeAlpha(), 30);
}

TEST_F(DirectorTest, TouchesAreNotDeliveredDuringATransitionButCustomEventsAre) {
    harness.runScene(scene("A"));
    RecordingScene* b = scene("B");
    engine::Widget* button = engine::Widget::create();
    button->setContentSize({100, 100});
    // The centre of the 750 x 1334 design area; the taps below aim at the same point.
    button->setPosition(375, 667);
    button->setTouchEnabled(true);
    int touches = 0;
    button->addTouchEventListener([&](engine::Widget*, engine::TouchEventType) { ++touches; });
    b->addChild(button);
    int events = 0;
    engine::EventDispatcher::getInstance().addCustomEventListener(
        "Ping", [&](const auto&) { ++events; }, b);

    director.replaceScene(fade(b));
    harness.stepFrames(1);
    harness.tapAt({375, 667});
    engine::EventDispatcher::getInstance().dispatchCustomEvent("Ping");
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(events, 1);

    harness.stepSeconds(2.1f);
    harness.tapAt({375, 667});
    EXPECT_EQ(touches, 2) << "began and ended once the fade is over";
}

TEST_F(DirectorTest, PauseFreezesTimersWhileTheQueueStillRuns) {
    harness.runScene(scene("A"));
    int ticks = 0;
    director.getRunningScene()->schedule([&](float) { ++ticks; }, 0, "tick");
    bool queued = false;
    director.pause();
    // Posted after pause(), so only a queue that keeps running during the pause can set the flag.
    engine::MainThreadQueue::getInstance().post([&] { queued = true; });
    harness.stepFrames(5);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(queued);
    director.resume();
    harness.stepFrames(5);
    // Exactly 5 and not 10: the frames spent paused are not made up for after resume().
    EXPECT_EQ(ticks, 5);
}

TEST_F(DirectorTest, VisibleAreaIsTheDesignResolution) {
    EXPECT_EQ(director.getVisibleSize(), (engine::Size{750, 1334}));
    EXPECT_EQ(director.getVisibleOrigin(), (engine::Vec2{0, 0}));
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(engine::Layer::create()->getContentSize(), director.getVisibleSize());
    EXPECT_EQ(engine::Scene::create()->getContentSize(), director.getVisibleSize());
}

} // namespace
