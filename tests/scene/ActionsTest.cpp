/*
 * Checks the timing and lifetime of node actions by stepping a real scene harness and reading the
 * node afterwards. Every test starts with one fresh node on the running scene, since actions
 * advance only for nodes that are on it. Expected values come from the share of the duration that
 * has passed, with tolerances where a frame may not land exactly on that moment. Several tests
 * cover actions that are stopped or lose their node midway.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneHarness.h"

using namespace engine;
using testing::ElementsAre;
using testing::FloatNear;

namespace {

class ActionsTest : public testing::Test {
protected:
    void SetUp() override {
        harness.runScene(Scene::create());
        // The fixture keeps only a plain pointer, so a test that removes the node must not use it
        // afterwards.
        node = Node::create();
        harness.getRunningScene()->addChild(node);
    }

    testing_support::SceneHarness harness;
    Node* node = nullptr;
};

TEST_F(ActionsTest, MoveScaleAndFadeReachTheirTargetsAfterTheirDuration) {
    node->setOpacity(0);
    node->runAction(
        Spawn::create({MoveTo::create(1.0f, {100, 50}), ScaleTo::create(0.5f, 2.0f), FadeIn::create(1.0f)}));
    harness.stepSeconds(0.5f);
    // Half of the one-second move gives x = 50, and half of the fade gives about 128 of 255. The
    // scale lasts only 0.5 seconds and is already at its target.
    EXPECT_THAT(node->getPositionX(), FloatNear(50, 0.5));
    EXPECT_THAT(node->getScale(), FloatNear(2.0f, 1e-4));
    EXPECT_NEAR(node->getOpacity(), 128, 2);
    // Brings the total to 1.1 seconds, past the longest action, so end values can be compared
    // exactly.
    harness.stepSeconds(0.6f);
    EXPECT_EQ(node->getPosition(), (Vec2{100, 50}));
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceRunsStepsInOrderAndCallsAtTheRightTime) {
    std::vector<float> callTimes;
    float clock = 0;
    // Adds up frame time, so each callback can record when it ran: about 0.5 after the delay, and
    // 1.0 after the delay and the move.
    node->schedule([&](float dt) { clock += dt; }, 0, "clock");
    node->runAction(
        Sequence::create({Delay::create(0.5f), CallFunction::create([&] { callTimes.push_back(clock); }),
                          MoveBy::create(0.5f, {10, 0}), CallFunction::create([&] { callTimes.push_back(clock); })}));
    harness.stepSeconds(1.2f);
    ASSERT_EQ(callTimes.size(), 2u);
    EXPECT_THAT(callTimes[0], FloatNear(0.5f, 0.02f));
    EXPECT_THAT(callTimes[1], FloatNear(1.0f, 0.02f));
    EXPECT_THAT(node->getPositionX(), FloatNear(10, 1e-3));
}

TEST_F(ActionsTest, EaseInStartsSlowlyAndEndsOnTheTarget) {
    node->runAction(EaseIn::create(MoveTo::create(0.6f, {100, 0}), 3));
    harness.stepSeconds(0.3f);
    EXPECT_THAT(node->getPositionX(), FloatNear(12.5f, 0.5f)) << "half the time, (1/2)^3 of the way";
    harness.stepSeconds(0.4f);
    EXPECT_THAT(node->getPositionX(), FloatNear(100, 1e-3));
}

TEST_F(ActionsTest, RepeatForeverRestartsItsActionUntilStopped) {
    int calls = 0;
    node->runAction(
        RepeatForever::create(Sequence::create({Delay::create(0.25f), CallFunction::create([&] { ++calls; })})));
    harness.stepSeconds(1.0f);
    // A round lasts 0.25 seconds, so one second holds four calls; the count must then stay at 4
    // once stopped.
    EXPECT_EQ(calls, 4);
    node->stopAllActions();
    harness.stepSeconds(1.0f);
    EXPECT_EQ(calls, 4);
}

TEST_F(ActionsTest, ActionsPauseWhileTheirNodeIsOffTheRunningScene) {
    // The node has no parent yet, so this reference is what keeps it alive during the first
    // second.
    RefPtr<Node> parked(Node::create());
    parked->runAction(MoveBy::create(1.0f, {60, 0}));
    harness.stepSeconds(1.0f);
    EXPECT_EQ(parked->getPositionX(), 0);
    harness.getRunningScene()->addChild(parked.get());
    harness.stepSeconds(0.5f);
    // Only the half second spent on the scene counts: 30 of 60. Had the time off it counted too,
    // the move would be finished.
    EXPECT_THAT(parked->getPositionX(), FloatNear(30, 0.5));
}

TEST_F(ActionsTest, ACallThatRemovesItsOwnNodeEndsTheSequenceSafely) {
    int after = 0;
    // A local copy lets the callback capture the pointer by value instead of reaching it through
    // the fixture.
    Node* self = node;
    node->runAction(Sequence::create(
        {CallFunction::create([self] { self->removeFromParent(true); }), CallFunction::create([&] { ++after; })}));
    harness.stepFrames(3);
    EXPECT_EQ(after, 0);
    // Asks the manager for its total, because the node may be gone by now.
    EXPECT_EQ(Director::getInstance().getActionManager().getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RemoveSelfTakesTheNodeOutOfTheTree) {
    node->runAction(Sequence::create({Delay::create(0.1f), RemoveSelf::create()}));
    harness.stepSeconds(0.2f);
    // Counts the scene's children rather than asking the node, which may no longer exist.
    EXPECT_EQ(harness.getRunningScene()->getChildrenCount(), 0u);
}

TEST_F(ActionsTest, StoppingByTagLeavesOtherActionsRunning) {
    Action* move = node->runAction(MoveBy::create(1.0f, {60, 0}));
    move->setTag(7);
    node->runAction(ScaleTo::create(1.0f, 3.0f));
    // Stopped before the first frame, so the move never gets a step and x stays exactly 0, while
    // the untagged scaling runs to its end.
    node->stopActionByTag(7);
    harness.stepSeconds(1.0f);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_THAT(node->getScale(), FloatNear(3.0f, 1e-4));
}

} // namespace
