// Scroll views in stepped frames: inertia after a drag, clamped or bouncing
// ends, the mouse wheel, which scroll view the wheel reaches, and the scroll
// events screens listen to.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "tests/support/SceneHarness.h"

using namespace engine;
using Event = ScrollView::Event;
using testing::Contains;
using testing::Not;

namespace {

/// A 300 x 300 window on a 300 x 3000 list at the screen's bottom-left, showing the list's top.
constexpr float kTop = 300 - 3000;

// The journal of events belongs to the fixture and is shared by the lists a test adds. Tests that
// build several in a loop clear it and remove each list before the next round.
class ScrollViewTest : public testing::Test {
protected:
    void SetUp() override { harness.runScene(Scene::create()); }

    // The defaults give a list 2700 points longer than its window. Its container sits at y = kTop
    // = -2700 when the top shows and at y = 0 when the bottom end does.
    ScrollView* addList(Size inner = {300, 3000}, ScrollView::Direction direction = ScrollView::Direction::Vertical) {
        ScrollView* list = ScrollView::create();
        list->setContentSize({300, 300});
        list->setDirection(direction);
        list->setInnerContainerSize(inner);
        list->setScrollEventListener([this](ScrollView*, Event event) { events.push_back(event); });
        harness.getRunningScene()->addChild(list);
        return list;
    }

    /// A drag of `frames` frames moving `perFrame` points each, released at once.
    void fling(Vec2 perFrame, int frames, Vec2 from = {150, 150}) {
        TouchDispatcher& touches = TouchDispatcher::getInstance();
        touches.touchBegan(from);
        Vec2 at = from;
        for (int frame = 0; frame < frames; ++frame) {
            at = at + perFrame;
            touches.touchMoved(at);
            // Puts each move in a frame of its own, so the drag has a speed: 20 points per frame
            // at 60 frames a second is 1200 points a second. No frame follows the last one before
            // the release, which keeps that speed.
            harness.stepFrames(1);
        }
        touches.touchEnded(at);
    }

    int count(Event event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }

    testing_support::SceneHarness harness;
    std::vector<Event> events;
};

TEST_F(ScrollViewTest, AFlingGlidesOnAndSlowsToRestTheSameWayEveryTime) {
    float finals[2] = {};
    for (float& final : finals) {
        ScrollView* list = addList();
        events.clear();
        fling({0, 20}, 6); // 20 points a frame: 1200 points a second, towards the list's end
        const float released = list->getInnerContainerPosition().y;
        // Six moves of 20 points make 120, so the content has followed the finger one to one up to
        // the release.
        EXPECT_FLOAT_EQ(released, kTop + 120);
        EXPECT_NEAR(list->getVelocity().y, 1200, 1);
        harness.stepFrames(1);
        EXPECT_GT(list->getInnerContainerPosition().y, released) << "keeps moving after the finger left";
        harness.stepSeconds(3);
        EXPECT_FALSE(list->isMoving());
        // A fling of v glides about v / kFriction points.
        EXPECT_NEAR(list->getInnerContainerPosition().y - released, 1200 / ScrollView::kFriction, 15);
        EXPECT_EQ(count(Event::Ended), 1);
        EXPECT_EQ(events.back(), Event::Ended);
        final = list->getInnerContainerPosition().y;
        list->removeFromParent();
    }
    // Compared exactly, without a tolerance, because both rounds step the same frames with the
    // same input.
    EXPECT_EQ(finals[0], finals[1]) << "frame-stepped motion is deterministic";
}

TEST_F(ScrollViewTest, AFingerThatStopsBeforeLettingGoLeavesNoGlide) {
    ScrollView* list = addList();
    TouchDispatcher& touches = TouchDispatcher::getInstance();
    touches.touchBegan({150, 150});
    // Covers 100 points in a single frame, so the finger is fast before it stops. Only the 0.2
    // seconds of holding still that follow can bring the speed down to nothing.
    touches.touchMoved({150, 250});
    harness.stepFrames(1);
    harness.stepSeconds(0.2f); // held still
    touches.touchEnded({150, 250});
    EXPECT_FALSE(list->isMoving());
    EXPECT_EQ(events.back(), Event::Ended);
    const float released = list->getInnerContainerPosition().y;
    harness.stepSeconds(1);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, released);
}

TEST_F(ScrollViewTest, ATouchCatchesGlidingContent) {
    ScrollView* list = addList();
    fling({0, 30}, 4);
    harness.stepFrames(5);
    ASSERT_TRUE(list->isMoving());
    // The finger lands on moving content and does not move itself, so the position must freeze at
    // once and the release has no speed to pass on.
    TouchDispatcher::getInstance().touchBegan({150, 150});
    const float caught = list->getInnerContainerPosition().y;
    harness.stepFrames(10);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, caught);
    TouchDispatcher::getInstance().touchEnded({150, 150});
    EXPECT_FALSE(list->isMoving());
    // The fling and the catch together report one end. The first release did not send it, as the
    // content was still gliding.
    EXPECT_EQ(count(Event::Ended), 1);
}

TEST_F(ScrollViewTest, ClampedEndsStopTheGlideWhereTheListEnds) {
    ScrollView* list = addList({300, 600});
    // The list starts at 300 - 600 = -300. The drag covers 240 points and leaves it at -60, so it
    // is the glide that reaches the end at 0.
    fling({0, 60}, 4); // far more than the 300 points to the bottom end
    harness.stepSeconds(2);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 0);
    EXPECT_FALSE(list->isMoving());
    EXPECT_EQ(count(Event::ScrolledToBottom), 1);
    EXPECT_THAT(events, Not(Contains(Event::BounceBottom)));
    EXPECT_EQ(events.back(), Event::Ended);
}

TEST_F(ScrollViewTest, BouncingEndsGiveWayToTheFingerAndSpringBack) {
    ScrollView* list = addList();
    list->setBounceEnabled(true);
    // Pulled 100 points down past the top: the content follows at half pace.
    fling({0, -25}, 4);
    // The finger moved 4 x 25 = 100 points, and half of that is 50 below kTop.
    EXPECT_NEAR(list->getInnerContainerPosition().y, kTop - 50, 0.01);
    harness.stepSeconds(0.2f);
    EXPECT_GT(list->getInnerContainerPosition().y, kTop - 50) << "pulled back";
    harness.stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, kTop);
    EXPECT_FALSE(list->isMoving());
    EXPECT_EQ(count(Event::BounceTop), 1);
    EXPECT_EQ(events.back(), Event::Ended);

    // A drag never pulls further than a share of the viewport.
    fling({0, -100}, 10);
    // The second drag asks for 1000 points. The lower bound is the viewport height of 300 times
    // kMaxOverscroll, with 0.01 of slack for rounding.
    EXPECT_GE(list->getInnerContainerPosition().y, kTop - 300 * ScrollView::kMaxOverscroll - 0.01);
}

TEST_F(ScrollViewTest, AFlingIntoABouncingEndOvershootsAndComesBack) {
    ScrollView* list = addList({300, 600});
    list->setBounceEnabled(true);
    fling({0, 60}, 4);
    float furthest = list->getInnerContainerPosition().y;
    // The overshoot is gone again by the time the list rests, so the furthest point has to be
    // sampled after each frame. 120 frames are two seconds, enough for the content to return to 0.
    for (int frame = 0; frame < 120; ++frame) {
        harness.stepFrames(1);
        furthest = std::max(furthest, list->getInnerContainerPosition().y);
    }
    EXPECT_GT(furthest, 10) << "past the bottom end";
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 0);
    EXPECT_EQ(count(Event::BounceBottom), 1);
    EXPECT_EQ(count(Event::ScrolledToBottom), 1);
    EXPECT_EQ(events.back(), Event::Ended);
}

TEST_F(ScrollViewTest, TheWheelGlidesANotchAtATime) {
    const struct {
        ScrollView::Direction direction;
        Vec2 notches;
        Vec2 moved; // of the content, in points: kWheelStep per notch
    } cases[] = {
        {ScrollView::Direction::Vertical, {0, -1}, {0, 80}}, // rolled towards the user: further down the list
        {ScrollView::Direction::Vertical, {0, -2}, {0, 160}},
        {ScrollView::Direction::Horizontal, {0, -1}, {-80, 0}}, // a plain wheel scrolls a sideways list
        {ScrollView::Direction::Horizontal, {1, 0}, {-80, 0}},
        {ScrollView::Direction::None, {0, -1}, {0, 0}},
    };
    for (const auto& c : cases) {
        ScrollView* list = addList({3000, 3000}, c.direction);
        // Starts 1000 points in on both axes, so the largest case, 160 points, stays clear of the
        // ends and the full distance can be measured.
        list->setInnerContainerPosition({-1000, -1000});
        events.clear();
        list->scrollByWheel(c.notches);
        harness.stepFrames(2);
        EXPECT_EQ(list->isMoving(), c.moved != Vec2{}) << "eases into place over a few frames";
        harness.stepSeconds(1);
        const Vec2 moved = list->getInnerContainerPosition() - Vec2{-1000, -1000};
        EXPECT_FLOAT_EQ(moved.x, c.moved.x) << c.notches.x << "," << c.notches.y;
        EXPECT_FLOAT_EQ(moved.y, c.moved.y) << c.notches.x << "," << c.notches.y;
        EXPECT_FALSE(list->isMoving());
        // With Direction::None nothing moves and the journal may be empty, where back() would be
        // undefined.
        if (c.moved != Vec2{}) {
            EXPECT_EQ(events.back(), Event::Ended);
        }
        list->removeFromParent();
    }
}

TEST_F(ScrollViewTest, WheelNotchesAddUpAndStopAtTheEnd) {
    ScrollView* list = addList({300, 600});
    list->scrollByWheel({0, -2});
    // Only one frame passes, so the second roll arrives while the first is still easing. Either
    // roll alone moves 160 points, so reaching the end 300 points away requires that the rest of
    // the first is kept and added to the second.
    harness.stepFrames(1);
    list->scrollByWheel({0, -2}); // 640 points asked for, 300 to the end
    harness.stepSeconds(1);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 0);
    EXPECT_EQ(count(Event::ScrolledToBottom), 1);
    EXPECT_EQ(count(Event::Ended), 1);
}

TEST_F(ScrollViewTest, TheWheelReachesTheTopmostListUnderThePointerUnlessSomethingCoversIt) {
    ScrollView* outer = addList();
    ScrollView* inner = ScrollView::create();
    inner->setContentSize({100, 100});
    inner->setInnerContainerSize({100, 400});
    inner->setPosition(0, 2750); // the outer list shows 2700..3000: on screen at y 50..150
    outer->addChild(inner);
    Widget* cell = Widget::create();
    // The cell takes touches and lies on top of the list, but it is the list's own child, so it
    // must not hide the list from the wheel.
    cell->setTouchEnabled(true);
    cell->setAnchorPoint({0, 0});
    cell->setContentSize({300, 100});
    cell->setPosition(0, 2900); // on screen at y 200..300
    outer->addChild(cell);
    Scene* scene = harness.getRunningScene();

    // Both lists contain this point and the nested one wins. The next point is right of the inner
    // list's 100 points of width, so it falls to the outer one.
    EXPECT_EQ(ScrollView::findAt(scene, {50, 100}), inner);
    EXPECT_EQ(ScrollView::findAt(scene, {200, 100}), outer);
    EXPECT_EQ(ScrollView::findAt(scene, {50, 250}), outer) << "over a cell of the list";
    EXPECT_EQ(ScrollView::findAt(scene, {200, 600}), nullptr) << "beside the list";

    Widget* shield = Widget::create(); // a popup's full-screen touch shield
    shield->setTouchEnabled(true);
    shield->setAnchorPoint({0, 0});
    shield->setContentSize({750, 1334});
    // Added last, so it lies above both lists without belonging to either. The point that found
    // the inner list before must now find nothing.
    scene->addChild(shield);
    EXPECT_EQ(ScrollView::findAt(scene, {50, 100}), nullptr);
}

} // namespace
