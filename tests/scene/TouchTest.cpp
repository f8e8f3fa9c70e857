/*
 * Checks which widgets receive a touch and which events follow. Each test places named widgets
 * that append "label:event" to one shared log, sends touches through the dispatcher, and compares
 * the log in order. A widget that claims the start of a touch gets its later events, even when the
 * finger leaves it. Drawing order, swallowing, visibility, clipping, removal and scrolling each
 * change that path in a test of their own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "tests/support/SceneHarness.h"

using namespace engine;
using testing::ElementsAre;

namespace {

const char* name(TouchEventType type) {
    switch (type) {
    case TouchEventType::Began:
        return "began";
    case TouchEventType::Moved:
        return "moved";
    case TouchEventType::Ended:
        return "ended";
    case TouchEventType::Canceled:
        return "cancelled";
    }
    // Any other value is logged as "?", so an unexpected event fails the log comparison instead of
    // going unseen.
    return "?";
}

class TouchTest : public testing::Test {
protected:
    void SetUp() override { harness.runScene(Scene::create()); }

    /// A 100 x 100 touch-enabled widget whose bottom-left corner is at `origin`, logging "label:event".
    Widget* widget(const std::string& label, Vec2 origin, Node* parent = nullptr, int z = 0) {
        Widget* made = Widget::create();
        // With the anchor at the corner, the position is the bottom-left corner, and the widget
        // covers 100 units right and up from `origin`.
        made->setAnchorPoint({0, 0});
        made->setContentSize({100, 100});
        made->setPosition(origin);
        made->setTouchEnabled(true);
        made->setName(label);
        // The label is captured by value because the parameter is gone by the time a touch
        // arrives. The listener writes to the fixture's log through `this`.
        made->addTouchEventListener(
            [this, label](Widget*, TouchEventType type) { log.push_back(label + ":" + name(type)); });
        (parent ? parent : harness.getRunningScene())->addChild(made, z);
        return made;
    }

    // The dispatcher is one shared instance, so a touch begun in a test should also be ended
    // there.
    TouchDispatcher& touches = TouchDispatcher::getInstance();
    testing_support::SceneHarness harness;
    std::vector<std::string> log;
};

TEST_F(TouchTest, ATouchReleasedInsideEndsAndOneReleasedOutsideIsCancelled) {
    widget("button", {0, 0});
    touches.touchBegan({50, 50});
    touches.touchMoved({60, 60});
    touches.touchEnded({60, 60});
    touches.touchBegan({50, 50});
    // (300, 300) lies outside the 100 x 100 button. The move is still delivered to it, and only
    // the release turns into a cancel.
    touches.touchMoved({300, 300});
    touches.touchEnded({300, 300});
    EXPECT_THAT(log, ElementsAre("button:began", "button:moved", "button:ended", "button:began", "button:moved",
                                 "button:cancelled"));
}

TEST_F(TouchTest, TheTopmostWidgetClaimsFirstAndSwallowingStopsTheSearch) {
    widget("below", {0, 0});
    // The two overlap from 50 to 100 on both axes, and (75, 75) is in both. At equal z the widget
    // added later is on top.
    widget("above", {50, 50});
    harness.tapAt({75, 75});
    EXPECT_THAT(log, ElementsAre("above:began", "above:ended"));
}

TEST_F(TouchTest, ANonSwallowingCatcherLetsTheWidgetsBelowReceiveTheTouch) {
    widget("button", {0, 0});
    Widget* catcher = widget("catcher", {0, 0});
    catcher->setContentSize({750, 1334});
    // Without swallowing, the search goes on below the catcher, so two widgets hold the same
    // touch. Both get its end, topmost first.
    catcher->setSwallowTouches(false);
    harness.tapAt({10, 10});
    EXPECT_THAT(log, ElementsAre("catcher:began", "button:began", "catcher:ended", "button:ended"));
}

TEST_F(TouchTest, DrawingOrderDecidesWhichSiblingIsOnTop) {
    // The z of 5 wins even though this widget is added first; the order of adding would give the
    // opposite result.
    widget("high", {0, 0}, nullptr, 5);
    widget("low", {0, 0}, nullptr, 1);
    harness.tapAt({10, 10});
    EXPECT_THAT(log, ElementsAre("high:began", "high:ended"));
}

TEST_F(TouchTest, OnlyVisibleEnabledWidgetsInsideTheirClippingParentClaim) {
    struct Case {
        const char* what;
        // A plain function pointer accepts only lambdas without captures, so the nodes to change
        // are passed in.
        void (*prepare)(Widget& target, Layout& parent);
        bool claimed;
    };
    const Case cases[] = {
        {"plain", [](Widget&, Layout&) {}, true},
        {"hidden", [](Widget& target, Layout&) { target.setVisible(false); }, false},
        {"hidden parent", [](Widget&, Layout& parent) { parent.setVisible(false); }, false},
        {"disabled", [](Widget& target, Layout&) { target.setEnabled(false); }, false},
        {"touch disabled", [](Widget& target, Layout&) { target.setTouchEnabled(false); }, false},
        {"outside clipping parent",
         [](Widget&, Layout& parent) {
             // The touch at (50, 50) is inside the target but outside the parent's 20 x 20 area,
             // and clipping cuts off input there too.
             parent.setClippingEnabled(true);
             parent.setContentSize({20, 20});
         },
         false},
    };
    for (const Case& testCase : cases) {
        // Widgets left from the previous case could claim the touch in place of the new target.
        harness.getRunningScene()->removeAllChildren();
        log.clear();
        // The parent covers the touched point but does not claim it itself; otherwise the cases
        // that expect false would fail.
        Layout* parent = Layout::create();
        parent->setContentSize({750, 1334});
        harness.getRunningScene()->addChild(parent);
        Widget* target = widget("target", {0, 0}, parent);
        testCase.prepare(*target, *parent);
        EXPECT_EQ(touches.tap({50, 50}), testCase.claimed) << testCase.what;
    }
}

TEST_F(TouchTest, AWidgetRemovedDuringItsTouchGetsNothingMore) {
    Widget* button = widget("button", {0, 0});
    touches.touchBegan({50, 50});
    // The removal may free the button, so the pointer is not used afterwards. The dispatcher must
    // likewise drop it before the touch ends.
    button->removeFromParent();
    touches.touchEnded({50, 50});
    EXPECT_THAT(log, ElementsAre("button:began"));
}

TEST_F(TouchTest, DraggingAScrollViewCancelsTheTouchOfTheButtonUnderTheFinger) {
    ScrollView* list = ScrollView::create();
    list->setContentSize({300, 300});
    list->setInnerContainerSize({300, 900});
    harness.getRunningScene()->addChild(list);
    // The view shows inner heights 600 to 900, so a cell spanning 750 to 850 is visible, and (50,
    // 800) is its centre.
    widget("cell", {0, 750}, list->getInnerContainer());
    // The inner container starts scrolled to its top: y offset 300 - 900.
    ASSERT_EQ(list->getInnerContainerPosition().y, -600);
    const Vec2 onCell = list->getInnerContainer()->convertToWorldSpace({50, 800});
    touches.touchBegan(onCell);
    // No "moved" reaches the cell: the scroll view takes over the drag and the cell gets a cancel
    // instead. The release is not passed to it either.
    touches.touchMoved(onCell + Vec2{0, 40});
    touches.touchMoved(onCell + Vec2{0, 100});
    touches.touchEnded(onCell + Vec2{0, 100});
    EXPECT_THAT(log, ElementsAre("cell:began", "cell:cancelled"));
    // Dragging the finger up moves the content up, so the offset rises above -600.
    EXPECT_GT(list->getInnerContainerPosition().y, -600);
    EXPECT_EQ(list->findNode("cell"), list->getInnerContainer()->getChildByName("cell"));
}

} // namespace
