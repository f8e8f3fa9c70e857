/*
 * Exercises keyframe timelines played on nodes loaded from a small layout written for the test. A
 * timeline runs as an action on a holder node, finds the layout root inside it and, as the harness
 * steps frames, drives position, opacity, texture and visibility. A one-shot that reaches its last
 * frame fires the callback and rests, leaving the live actions until play() wakes it, while a
 * looping one starts its range again. Steps run at 60 frames a second, so 0.5 seconds is 30
 * timeline frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"
#include "tests/scene/ContentFolder.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/SceneHarness.h"

using namespace engine;
using testing::ElementsAre;
using testing::FloatNear;

namespace {

// "Appear" 0-10, "Stay" 10-40 (30 frames), "Out" 40-50; the root moves and fades,
// the child "Icon" switches texture at frame 45.
constexpr const char* kBubble = R"({
  "root": { "name": "Bubble", "children": [ { "type": "Sprite", "name": "Icon", "texture": "a.png" } ] },
  "animations": [ { "name": "Appear", "start": 0, "end": 10 }, { "name": "Stay", "start": 10, "end": 40 },
                  { "name": "Out", "start": 40, "end": 50 } ],
  "timeline": [
    { "node": "", "property": "position", "frames": [ { "frame": 0, "value": [0, 0] }, { "frame": 10, "value": [100, 0] } ] },
    { "node": "", "property": "opacity", "frames": [ { "frame": 40, "value": 255 }, { "frame": 50, "value": 0 } ] },
    { "node": "Icon", "property": "texture", "frames": [ { "frame": 0, "value": "a.png" }, { "frame": 45, "value": "b.png" } ] },
    { "node": "Icon", "property": "visible", "frames": [ { "frame": 0, "value": true }, { "frame": 48, "value": false } ] },
  ]
})";

class TimelineTest : public testing::Test {
protected:
    // The file must exist before the loader reads it, and a scene must be running before the
    // holder can join it. The layout is written as .json but requested as .csb, so both loads
    // depend on the loader accepting one name for the other.
    void SetUp() override {
        content.write("node/Bubble.json", kBubble);
        harness.runScene(Scene::create());
        holder = Node::create();
        harness.getRunningScene()->addChild(holder);
        bubble = LayoutLoader::createNode("node/Bubble.csb");
        holder->addChild(bubble);
        timeline = LayoutLoader::createTimeline("node/Bubble.csb");
        // Run on the holder, as the game does with items: the timeline finds the bubble inside.
        holder->runAction(timeline);
    }

    testing_support::SceneHarness harness;
    scene_tests::ContentFolder content;
    Node* holder = nullptr;
    Node* bubble = nullptr;
    Timeline* timeline = nullptr;
};

TEST_F(TimelineTest, ItBindsToTheLayoutRootInsideTheNodeItRunsOn) {
    EXPECT_EQ(timeline->getRootNode(), bubble);
    timeline->play("Appear", false);
    // Position goes from 0 to 100 over frames 0 to 10, so 5 frames give 50. The keyframes with an
    // empty node name move the layout root, not the holder.
    harness.stepFrames(5);
    EXPECT_THAT(bubble->getPositionX(), FloatNear(50, 0.01));
    EXPECT_EQ(holder->getPositionX(), 0);
}

TEST_F(TimelineTest, ANonLoopingAnimationFiresOnceAndRestsOnItsLastFrame) {
    int calls = 0;
    timeline->setLastFrameCallback([&] { ++calls; });
    timeline->play("Out", false);
    // One second is 60 frames, far past the 10 of "Out", so a second callback or an overrun would
    // show. Frame 50 also lies past the texture change at 45 and the hiding at 48.
    harness.stepSeconds(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 50);
    EXPECT_EQ(bubble->getOpacity(), 0);
    auto* icon = static_cast<Sprite*>(bubble->findNode("Icon"));
    EXPECT_EQ(icon->getTextureFile(), "b.png");
    EXPECT_FALSE(icon->isVisible());
}

TEST_F(TimelineTest, ALoopingAnimationFiresOnceEachTimeItReachesItsLastFrame) {
    int calls = 0;
    timeline->setLastFrameCallback([&] { ++calls; });
    timeline->play("Stay", true);
    harness.stepFrames(29);
    EXPECT_EQ(calls, 0);
    harness.stepFrames(1);
    EXPECT_EQ(calls, 1);
    harness.stepSeconds(1.5f); // three more passes of 30 frames
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(timeline->isPlaying());
    // A looping range is half open: on reaching 40 the current frame goes back to 10.
    EXPECT_GE(timeline->getCurrentFrame(), 10);
    EXPECT_LT(timeline->getCurrentFrame(), 40);
}

TEST_F(TimelineTest, TheCallbackSurvivesPlayAndCanChainAnimations) {
    std::vector<std::string> finished;
    timeline->setLastFrameCallback([&] {
        finished.push_back(timeline->getCurrentAnimationName());
        // play() is called from inside the callback, which must stay set so that the new animation
        // can report its own passes.
        if (timeline->getCurrentAnimationName() == "Appear") timeline->play("Stay", true);
    });
    timeline->play("Appear", false);
    harness.stepSeconds(1.2f); // Appear (10 frames), then Stay passes at 40 and 70 frames
    EXPECT_THAT(finished, ElementsAre("Appear", "Stay", "Stay"));
    timeline->play("Out", false);
    harness.stepSeconds(0.5f);
    EXPECT_EQ(finished.back(), "Out");
}

TEST_F(TimelineTest, ACallbackMayReplaceItselfOrRemoveTheNode) {
    int first = 0;
    int second = 0;
    timeline->setLastFrameCallback([&] {
        ++first;
        // This replaces the callback while it is still running, and the new one later removes the
        // holder during the timeline's own update. "Stay" takes 30 frames, so the first 0.5
        // seconds reach only the outer callback and the next 0.5 the inner one.
        timeline->setLastFrameCallback([&] {
            ++second;
            holder->removeFromParent(true);
        });
    });
    timeline->play("Stay", true);
    harness.stepSeconds(0.5f);
    EXPECT_EQ(first, 1);
    harness.stepSeconds(0.5f);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(harness.getRunningScene()->getChildrenCount(), 0u);
    harness.stepSeconds(1.0f);
    EXPECT_EQ(second, 1) << "removal stopped the timeline";
}

TEST_F(TimelineTest, SpeedFactorAndPlayingFromAFrame) {
    int calls = 0;
    timeline->setLastFrameCallback([&] { ++calls; });
    timeline->setTimeSpeed(2);
    timeline->gotoFrameAndPlay(0, false);
    // At speed 2, 24 frames reach frame 48 and the 25th reaches 50, the end. Playing from a frame
    // number selects no animation, so the name is empty.
    harness.stepFrames(24);
    EXPECT_EQ(calls, 0);
    harness.stepFrames(1);
    EXPECT_EQ(calls, 1) << "50 frames at double speed";
    EXPECT_TRUE(timeline->getCurrentAnimationName().empty());
}

TEST_F(TimelineTest, AnUnknownAnimationLogsAndChangesNothing) {
    timeline->play("Appear", false);
    testing_support::LogCapture log;
    // Looping is passed as true so that the isLooping() check can tell whether the failed call
    // touched the flag.
    timeline->play("Nope", true);
    EXPECT_TRUE(log.contains("no animation named 'Nope'"));
    EXPECT_EQ(timeline->getCurrentAnimationName(), "Appear");
    EXPECT_FALSE(timeline->isLooping());
}

TEST_F(TimelineTest, ItPausesWhileItsNodeIsOffTheRunningScene) {
    timeline->play("Appear", false);
    // The reference keeps the holder alive while it has no parent. Removal without cleanup leaves
    // the timeline attached, so once the holder is back, five frames continue from frame 0 and
    // reach 50.
    RefPtr<Node> keep(holder);
    holder->removeFromParent(false);
    harness.stepFrames(5);
    EXPECT_EQ(bubble->getPositionX(), 0);
    harness.getRunningScene()->addChild(holder);
    harness.stepFrames(5);
    EXPECT_THAT(bubble->getPositionX(), FloatNear(50, 0.01));
}

// The Director's action manager counts the actions of all nodes, not only the holder's.
ActionManager& actions() { return Director::getInstance().getActionManager(); }

TEST_F(TimelineTest, AFinishedOneShotRestsAndTheScreenThatKeptItCanPlayItAgain) {
    int calls = 0;
    timeline->setLastFrameCallback([&] { ++calls; });
    timeline->play("Appear", false);
    EXPECT_EQ(holder->getNumberOfRunningActions(), 1u);
    harness.stepSeconds(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u) << "an ended one-shot is no live action";
    EXPECT_TRUE(timeline->isResting());
    EXPECT_EQ(actions().getNumberOfRestingActions(), 1u);
    EXPECT_THAT(bubble->getPositionX(), FloatNear(100, 0.01)) << "it keeps showing its last pose";

    timeline->play("Appear", false); // through the kept Timeline*, frames later
    EXPECT_FALSE(timeline->isResting());
    EXPECT_EQ(timeline->getRootNode(), bubble);
    EXPECT_EQ(bubble->getPositionX(), 0) << "the first frame shows at once";
    harness.stepFrames(5);
    EXPECT_THAT(bubble->getPositionX(), FloatNear(50, 0.01));
    harness.stepSeconds(0.5f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);

    // Posing a resting timeline does not make it live: frame 5 is applied at once, and after
    // another step it still rests.
    timeline->gotoFrameAndPause(5);
    EXPECT_THAT(bubble->getPositionX(), FloatNear(50, 0.01)) << "a resting timeline still shows a frame";
    harness.stepFrames(1);
    EXPECT_TRUE(timeline->isResting());
    timeline->play("Stay", true);
    harness.stepSeconds(2.0f);
    EXPECT_EQ(holder->getNumberOfRunningActions(), 1u) << "a looping animation stays live";
}

TEST_F(TimelineTest, AThousandPlaysOnOneNodeLeaveNoLiveAction) {
    for (int play = 0; play < 1000; ++play) {
        timeline->play("Out", false);
        harness.stepFrames(12);
    }
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);

    // The same with a new timeline for every play.
    for (int play = 0; play < 1000; ++play) {
        Timeline* fresh = LayoutLoader::createTimeline("node/Bubble.csb");
        holder->runAction(fresh);
        fresh->play("Appear", false);
        // Stepping once per hundred plays lets 100 timelines be live on the holder together before
        // they end.
        if (play % 100 == 99) harness.stepFrames(12);
    }
    harness.stepFrames(12);
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(actions().getNumberOfRunningActions(), 0u);
    // The 1000 new timelines and the fixture's own make 1001.
    EXPECT_EQ(actions().getNumberOfRestingActions(), 1001u) << "kept with their node";
    holder->removeFromParent(true);
    EXPECT_EQ(actions().getNumberOfRestingActions(), 0u) << "cleanup releases the resting timelines";
}

// A figure's blink: a one-shot played again every few seconds, resting between plays.
TEST_F(TimelineTest, AOneShotPlayedAgainAndAgainAllocatesNothingOnceItHasRestedOnce) {
    if (!allocation_counter::isCounting()) GTEST_SKIP() << "this build's sanitizer keeps its own allocator";
    const auto playAndRest = [this] {
        timeline->play("Appear", false);
        harness.stepSeconds(0.5f);
    };
    // The first round runs outside the measurement, so storage set up on the first rest does not
    // count against the ten rounds that follow.
    playAndRest();
    ASSERT_TRUE(timeline->isResting());
    const long before = allocation_counter::count();
    for (int play = 0; play < 10; ++play)
        playAndRest();
    EXPECT_EQ(allocation_counter::count() - before, 0);
    EXPECT_TRUE(timeline->isResting());
}

// Tells when it is freed.
class WatchedNode : public Node {
public:
    // The flag must outlive the node, since the destructor writes through this pointer without a
    // null check.
    static WatchedNode* create(bool* freed) {
        auto* node = new WatchedNode();
        node->freed_ = freed;
        return autoreleaseAfterInit(node);
    }
    ~WatchedNode() override { *freed_ = true; }

private:
    bool* freed_ = nullptr;
};

TEST_F(TimelineTest, ARestingTimelineDoesNotKeepItsNodeAlive) {
    bool freed = false;
    WatchedNode* owner = WatchedNode::create(&freed);
    harness.getRunningScene()->addChild(owner);
    owner->addChild(LayoutLoader::createNode("node/Bubble.csb"));
    // This reference keeps the timeline usable after its node is gone.
    RefPtr<Timeline> kept(LayoutLoader::createTimeline("node/Bubble.csb"));
    owner->runAction(kept.get());
    kept->play("Appear", false);
    harness.stepSeconds(0.5f);
    ASSERT_TRUE(kept->isResting());
    // Taken as a baseline because the manager may hold other resting timelines. The final check
    // expects one fewer, so playing without a node must not put this one back among them.
    const std::size_t resting = actions().getNumberOfRestingActions();

    owner->removeFromParent(false); // no cleanup: only the resting timeline is left on it
    harness.stepFrames(1);
    EXPECT_TRUE(freed);
    EXPECT_FALSE(kept->isResting());
    kept->play("Appear", false); // its node is gone: nothing to drive, nothing to crash
    harness.stepFrames(5);
    EXPECT_EQ(actions().getNumberOfRestingActions(), resting - 1);
}

} // namespace
