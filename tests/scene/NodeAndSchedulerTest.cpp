/*
 * Builds small node trees and checks child order, lookup, coordinates and cascading, then how
 * timers, actions and event listeners follow the life of their node. The tree tests read their
 * results right away, while the timer tests step the harness at 60 frames a second and compare
 * exact counts. One rule runs through the second half: a node's timers run only while it is in the
 * running scene, and removal with cleanup ends them together with its actions and the listeners it
 * owns. Several tests change that state from inside a callback, while the scheduler or dispatcher
 * is still at work.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "tests/scene/RecordingScene.h"
#include "tests/support/SceneHarness.h"

using engine::Director;
using engine::Node;
using scene_tests::Journal;
using scene_tests::RecordingScene;
using testing::ElementsAre;
using testing::FloatNear;

namespace {

class NodeAndSchedulerTest : public testing::Test {
protected:
    // Declared first: the harness's reset at the end still writes exit callbacks into it.
    Journal journal;
    testing_support::SceneHarness harness;

    // Running the scene already writes its enter callbacks to the journal, so a test that compares
    // the journal has to clear it after this call.
    RecordingScene* runScene(const char* label) {
        RecordingScene* scene = RecordingScene::create(label, journal);
        harness.runScene(scene);
        return scene;
    }
};

// --- tree -------------------------------------------------------------------

TEST_F(NodeAndSchedulerTest, ChildrenAreOrderedByZThenInsertion) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 1, "a");
    parent->addChild(b, -1, "b");
    parent->addChild(c, 1, "c");
    // a and c share z 1, so the order of adding decides between them; b was added second but its
    // -1 puts it first.
    EXPECT_THAT(parent->getChildren(), ElementsAre(b, a, c));
    // Moves b behind the others, as 5 is above 1. a and c must keep their order, so sorting again
    // may not shuffle equal z values.
    b->setLocalZOrder(5);
    EXPECT_THAT(parent->getChildren(), ElementsAre(a, c, b));
}

TEST_F(NodeAndSchedulerTest, FindByPathTakesTheFirstOfDuplicateNames) {
    Node* root = Node::create();
    Node* header = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    root->addChild(header, 0, "Header");
    header->addChild(first, 0, "Label");
    header->addChild(second, 0, "Label");
    EXPECT_EQ(root->findNode("Header/Label"), first);
    EXPECT_EQ(root->findNode("Header/Missing"), nullptr);
    // A miss at any step of the path ends in null, not in a match found elsewhere in the tree.
    EXPECT_EQ(root->findNode("Missing/Label"), nullptr);
    // An empty path has no steps to follow and gives the node the search started from.
    EXPECT_EQ(root->findNode(""), root);
}

TEST_F(NodeAndSchedulerTest, WorldConversionFollowsPositionAnchorScaleAndRotation) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize({10, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    parent->addChild(child);
    // The child's centre sits at (10, 10) in the parent, (120, 220) in the world.
    const engine::Vec2 centre = child->convertToWorldSpace({5, 10});
    EXPECT_THAT(centre.x, FloatNear(120, 1e-4));
    EXPECT_THAT(centre.y, FloatNear(220, 1e-4));
    // The reverse conversion has to land on the point it started from, (5, 10).
    const engine::Vec2 back = child->convertToNodeSpace(centre);
    EXPECT_THAT(back.x, FloatNear(5, 1e-4));
    EXPECT_THAT(back.y, FloatNear(10, 1e-4));

    child->setRotation(90); // clockwise: the local +x axis points down
    // The point lies 5 to the right of the anchor at (5, 10). After the turn it lies 5 below it,
    // at (10, 5) in the parent, so the world gives 100 + 2 x 10 = 120 and 200 + 2 x 5 = 210.
    const engine::Vec2 right = child->convertToWorldSpace({10, 10});
    EXPECT_THAT(right.x, FloatNear(120, 1e-3));
    EXPECT_THAT(right.y, FloatNear(210, 1e-3));
}

TEST_F(NodeAndSchedulerTest, OpacityCascadesThroughPlainNodesAndColourOnlyWhereAsked) {
    // A figure: a plain root holding a body and a head.
    Node* scene = Node::create();
    Node* figure = Node::create();
    Node* body = Node::create();
    Node* head = Node::create();
    scene->addChild(figure);
    figure->addChild(body);
    body->addChild(head);
    scene->setOpacity(255);
    figure->setOpacity(128);
    figure->setColor({128, 255, 0});
    head->setOpacity(128);
    EXPECT_EQ(body->getDisplayedOpacity(), 128) << "fading the root fades what it holds";
    // The factors multiply along the path: 128 x 128 / 255 is about 64.
    EXPECT_EQ(head->getDisplayedOpacity(), 64);
    figure->setOpacity(0);
    EXPECT_EQ(head->getDisplayedOpacity(), 0);
    figure->setOpacity(128);
    EXPECT_EQ(body->getDisplayedColor(), (engine::Color3B{255, 255, 255})) << "colour cascades only where asked";

    body->setCascadeOpacityEnabled(false);
    // Opting out concerns what body hands down, not what it receives. Body still shows the 128 of
    // figure, while head goes back to its own 128.
    EXPECT_EQ(body->getDisplayedOpacity(), 128);
    EXPECT_EQ(head->getDisplayedOpacity(), 128) << "under a node that opts out, children stand on their own";
    // The colour was set much earlier; turning the cascade on is enough to make it reach body,
    // without another setColor.
    figure->setCascadeColorEnabled(true);
    EXPECT_EQ(body->getDisplayedColor(), (engine::Color3B{128, 255, 0}));
}

TEST_F(NodeAndSchedulerTest, ANodeAddedToARunningParentEntersAtOnce) {
    RecordingScene* scene = runScene("S");
    journal.clear();
    RecordingScene* child = RecordingScene::create("child", journal);
    scene->addChild(child);
    // No frame was stepped in between, so both callbacks ran inside addChild.
    EXPECT_THAT(journal, ElementsAre("child.enter", "child.enterFinished"));
    EXPECT_TRUE(child->isRunning());
    journal.clear();
    child->removeFromParent();
    // removeFromParent without an argument includes the cleanup, and all three callbacks run
    // before it returns.
    EXPECT_THAT(journal, ElementsAre("child.exitStarted", "child.exit", "child.cleanup"));
}

TEST_F(NodeAndSchedulerTest, RemoveFromParentWithCleanupStopsTimersActionsAndOwnedListeners) {
    RecordingScene* scene = runScene("S");
    Node* node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    int events = 0;
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    node->runAction(engine::RepeatForever::create(engine::MoveBy::create(1, {10, 0})));
    engine::EventDispatcher::getInstance().addCustomEventListener(
        "Ping", [&](const auto&) { ++events; }, node);
    harness.stepFrames(2);
    // Proves that the timer did run, so that an unchanged count after the removal means something.
    ASSERT_EQ(ticks, 2);

    // The parent gives up its hold on the node when it is removed. Without a reference of its own
    // the test might read a freed node below.
    engine::RefPtr<Node> keep(node);
    node->removeFromParent(true);
    harness.stepFrames(2);
    engine::EventDispatcher::getInstance().dispatchCustomEvent("Ping");
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(node->isScheduled("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(NodeAndSchedulerTest, AListenerOfANodeRemovedDuringTheDispatchIsSkipped) {
    RecordingScene* scene = runScene("S");
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<std::string> calls;
    auto& events = engine::EventDispatcher::getInstance();
    events.addCustomEventListener(
        "Close",
        [&](const auto&) {
            calls.push_back("first");
            // The node leaves while "Close" is still being delivered and its own listener has yet
            // to be called. A dispatcher that went through a list made beforehand without checking
            // it again would call that listener anyway.
            node->removeFromParent(true);
        },
        scene);
    events.addCustomEventListener(
        "Close", [&](const auto&) { calls.push_back("node"); }, node);
    events.dispatchCustomEvent("Close");
    EXPECT_THAT(calls, ElementsAre("first"));
    EXPECT_TRUE(harness.wasPosted("Close"));
}

TEST_F(NodeAndSchedulerTest, RemovingAListenerThatKeepsTheLastReferenceToAListeningNodeIsSafe) {
    auto& events = engine::EventDispatcher::getInstance();
    engine::RefPtr<Node> node(Node::create());
    int calls = 0;
    events.addCustomEventListener(
        "Other", [&](const auto&) { ++calls; }, node.get());
    // The only reference left to the node lives in this listener: removing it frees the node,
    // whose destructor removes the node's own listeners from the same dispatcher.
    const engine::ListenerId keeper = events.addCustomEventListener("Keep", [node](const auto&) {});
    node.reset();
    harness.stepFrames(1);
    events.removeEventListener(keeper);
    // Had the node's "Other" listener outlived the node, this would raise calls to 1.
    events.dispatchCustomEvent("Other");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(events.listenerCount("Keep"), 0u);
}

// --- scheduler ------------------------------------------------------------------

TEST_F(NodeAndSchedulerTest, TimerFiresEveryIntervalWithTheTimeSinceItsPreviousCall) {
    RecordingScene* scene = runScene("S");
    std::vector<float> elapsed;
    scene->schedule([&](float seconds) { elapsed.push_back(seconds); }, 0.1f, "tenth");
    harness.stepSeconds(0.5f);
    ASSERT_EQ(elapsed.size(), 5u) << "0.1 s timer over 30 frames of 1/60 s";
    // 0.1 s is 6 frames, so 30 frames give 5 calls. Each is passed the time since the previous
    // call, not the 1/60 s of the last frame.
    for (float seconds : elapsed)
        EXPECT_THAT(seconds, FloatNear(0.1f, 1e-4));
}

TEST_F(NodeAndSchedulerTest, ReschedulingAKeyOnlyChangesItsInterval) {
    RecordingScene* scene = runScene("S");
    int first = 0;
    int second = 0;
    scene->schedule([&](float) { ++first; }, 1.0f, "clock");
    harness.stepSeconds(1.0f);
    ASSERT_EQ(first, 1);
    // The key is already in use for this scene, so only the interval is taken over and the new
    // callback is dropped. One call in the first second plus two at 0.5 s make 3.
    scene->schedule([&](float) { ++second; }, 0.5f, "clock");
    EXPECT_FLOAT_EQ(Director::getInstance().getScheduler().getInterval("clock", scene), 0.5f);
    harness.stepSeconds(1.0f);
    EXPECT_EQ(first, 3) << "the original callback keeps running at the new interval";
    EXPECT_EQ(second, 0);
}

TEST_F(NodeAndSchedulerTest, TimersPauseWhileTheSceneIsCoveredAndResumeWhenItReturns) {
    RecordingScene* room = runScene("Room");
    int ticks = 0;
    room->schedule([&](float) { ++ticks; }, 1.0f, "clock");
    harness.stepSeconds(1.0f);
    ASSERT_EQ(ticks, 1);

    Director::getInstance().pushScene(RecordingScene::create("Talk", journal));
    harness.stepSeconds(5.0f);
    EXPECT_EQ(ticks, 1);
    // A covered scene's timer is held, not removed, so nothing has to schedule it again later.
    EXPECT_TRUE(room->isScheduled("clock"));

    Director::getInstance().popScene();
    harness.stepSeconds(1.0f);
    // The 5 s under the other scene do not count: one more second gives one more tick, not six.
    EXPECT_EQ(ticks, 2);
}

TEST_F(NodeAndSchedulerTest, TimersOfANodeOutsideTheRunningSceneWaitUntilItEnters) {
    RecordingScene* scene = runScene("S");
    engine::RefPtr<Node> node(Node::create());
    int ticks = 0;
    // Scheduling is accepted before the node has a parent; the timer just waits. Of the six frames
    // stepped below, only the three after addChild count.
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    harness.stepFrames(3);
    EXPECT_EQ(ticks, 0);
    scene->addChild(node.get());
    harness.stepFrames(3);
    EXPECT_EQ(ticks, 3);
}

TEST_F(NodeAndSchedulerTest, UnschedulingFromInsideACallbackIsSafe) {
    RecordingScene* scene = runScene("S");
    int self = 0;
    int other = 0;
    scene->schedule(
        [&](float) {
            ++self;
            // The callback goes on using its captures after it has unscheduled its own timer, so
            // the scheduler has to keep the callable alive until it returns.
            scene->unschedule("self");
            scene->unschedule("other");
            scene->schedule([&](float) { ++other; }, 0, "late");
        },
        0, "self");
    scene->schedule([&](float) { ++other; }, 0, "other");
    harness.stepFrames(3);
    EXPECT_EQ(self, 1);
    // "other" and "late" share this counter. Frame 1 runs only "self", and "late" then fires in
    // frames 2 and 3. A 3 would mean that "other" still ran or that "late" fired in the frame that
    // added it.
    EXPECT_EQ(other, 2) << "'other' never runs; 'late' starts on the next frame";
}

TEST_F(NodeAndSchedulerTest, ScheduleOnceFiresOnceAfterItsDelay) {
    RecordingScene* scene = runScene("S");
    std::vector<float> calls;
    scene->scheduleOnce([&](float seconds) { calls.push_back(seconds); }, 0.5f, "later");
    harness.stepSeconds(0.4f);
    EXPECT_TRUE(calls.empty());
    // Takes the total to 1.4 s, time enough for a repeating 0.5 s timer to fire twice, so a single
    // call shows that it ran once only.
    harness.stepSeconds(1.0f);
    ASSERT_EQ(calls.size(), 1u);
    // The tolerance is a little more than one frame (about 0.017 s), since a timer can only fire
    // on a frame.
    EXPECT_THAT(calls[0], FloatNear(0.5f, 0.02f));
    // The timer has removed itself, so its key is no longer scheduled.
    EXPECT_FALSE(scene->isScheduled("later"));
}

} // namespace
