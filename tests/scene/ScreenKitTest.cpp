// The screen kit: checked lookups, modal layers, the standard button
// feedback and node-owned listeners, on a headless running scene.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/ModalLayer.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/scene/ContentFolder.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

// A 600 x 400 panel centred on the screen, a button on it, In and Out.
constexpr const char* kPopupLayout = R"({
  "root": { "name": "Root", "size": [750, 1334], "children": [
    { "type": "Layout", "name": "Bg", "size": [600, 400], "position": [75, 467], "touchEnabled": true,
      "children": [
        { "type": "Button", "name": "OkBtn", "size": [200, 80], "position": [150, 60] },
        { "type": "Text", "name": "Title", "text": "title" },
      ] },
  ] },
  "animations": [ { "name": "In", "start": 0, "end": 15 }, { "name": "Out", "start": 20, "end": 30 } ],
  "timeline": [
    { "node": "Bg", "property": "scale", "frames": [ { "frame": 0, "value": 0.5 }, { "frame": 15, "value": 1 },
                                                      { "frame": 20, "value": 1 }, { "frame": 30, "value": 0 } ] },
  ],
})";

// The same panel without button, title or animations, for layers that have neither In nor Out and
// for lookups that must fail.
constexpr const char* kPlainLayout = R"({
  "root": { "name": "Root", "size": [750, 1334], "children": [
    { "type": "Layout", "name": "Bg", "size": [600, 400], "position": [75, 467] } ] },
})";

// Gives each test two small layouts in a temporary folder and an empty running scene. content is
// declared before harness, so it is destroyed after it: the nodes go before the search paths are
// put back.
class ScreenKitTest : public testing::Test {
protected:
    void SetUp() override {
        // The layouts are written as .json, while the tests load them by their .csb names.
        content.write("layer/KitPopupLayer.json", kPopupLayout);
        content.write("layer/KitPlainLayer.json", kPlainLayout);
        harness.runScene(Scene::create());
    }
    Scene* scene() { return harness.getRunningScene(); }

    scene_tests::ContentFolder content;
    testing_support::SceneHarness harness;
};

// --- checked lookup -------------------------------------------------------------

TEST_F(ScreenKitTest, LookupGivesTheTypedNodeOrNullWithOneLogLinePerLayoutAndPath) {
    Node* root = LayoutLoader::createNode("layer/KitPopupLayer.csb");
    EXPECT_EQ(find<Button>(root, "Bg/OkBtn"), root->findNode("Bg/OkBtn"));
    EXPECT_EQ(find(root, "Bg"), root->findNode("Bg")) << "plain Node by default";
    EXPECT_EQ(find(root, ""), root) << "the empty path is the root";

    struct Case {
        const char* path;
        bool asButton;
        const char* logged;
    };
    // Three ways to miss: no such child, a path that goes on below an existing node, and a node of
    // another type. For the last the log names both the type found and the type asked for.
    const Case misses[] = {
        {"Bg/Missing", false, "layout 'layer/KitPopupLayer.csb': no node at 'Bg/Missing'"},
        {"Bg/OkBtn/Deeper", false, "no node at 'Bg/OkBtn/Deeper'"},
        {"Bg/Title", true, "node 'Bg/Title' is a Text, not a engine::Button"},
    };
    for (const Case& miss : misses) {
        testing_support::LogCapture log;
        // Both branches give a plain Node pointer. For a path with no node the type asked for
        // makes no difference.
        Node* found = miss.asButton ? static_cast<Node*>(find<Button>(root, miss.path)) : find<Sprite>(root, miss.path);
        EXPECT_EQ(found, nullptr) << miss.path;
        ASSERT_EQ(log.lines().size(), 1u) << miss.path;
        EXPECT_THAT(log.lines()[0], testing::HasSubstr(miss.logged));

        testing_support::LogCapture again;
        // The second lookup asks for a Button even where the first asked for a Sprite, so a
        // missing node is reported once per path and not once per type.
        EXPECT_EQ(find<Button>(root, miss.path), nullptr);
        EXPECT_TRUE(again.lines().empty()) << "reported once: " << miss.path;
    }

    testing_support::LogCapture otherLayout;
    Node* plain = LayoutLoader::createNode("layer/KitPlainLayer.csb");
    EXPECT_EQ(find(plain, "Bg/Missing"), nullptr);
    EXPECT_TRUE(otherLayout.contains("layout 'layer/KitPlainLayer.csb': no node at 'Bg/Missing'"))
        << "the same path in another layout is reported too";

    testing_support::LogCapture built;
    // A node built in code has no layout name, so the log names the node instead.
    Node* codeBuilt = Node::create();
    codeBuilt->setName("HandMade");
    EXPECT_EQ(find<Text>(codeBuilt, "Label"), nullptr);
    // A null root is no crash: the result is null and the log says so.
    EXPECT_EQ(find(nullptr, "Anything"), nullptr);
    EXPECT_TRUE(built.contains("node 'HandMade': no node at 'Label'"));
    EXPECT_TRUE(built.contains("without a root"));
}

// --- modal layer ------------------------------------------------------------------

class KitPopup : public ModalLayer {
public:
    // The layout name must be stored before autoreleaseAfterInit, because init reads it.
    static KitPopup* create(const char* layout) {
        auto* popup = new KitPopup();
        popup->layout_ = layout;
        return autoreleaseAfterInit(popup);
    }
    int okTaps = 0;
    // May stay null; the test that sets it owns the counter, which must outlive the popup.
    int* dismissedCount = nullptr;

private:
    bool init() override {
        // A layout that cannot be loaded ends init with false before any lookup in it.
        if (!initWithLayout(layout_, "PopupLayer")) return false;
        // The plain layout has no OkBtn, so there the lookup gives null and okTaps stays 0.
        if (auto* ok = find<Button>(getMainView(), "Bg/OkBtn")) {
            ok->addTouchEventListener([this](Widget*, TouchEventType type) {
                if (type == TouchEventType::Ended) ++okTaps;
            });
        }
        return true;
    }
    void onDismissed() override {
        if (dismissedCount) ++*dismissedCount;
    }
    // Holds the caller's pointer without copying the text, so pass a literal or a string that
    // outlives the popup.
    const char* layout_ = "";
};

TEST_F(ScreenKitTest, AModalLayerSwallowsTapsBesideItsPanelWhileThePanelsButtonsWork) {
    int tapsBelow = 0;
    Button* below = Button::create();
    below->setContentSize(Size{100, 100});
    below->setPosition(60, 60); // beside the panel
    below->addTouchEventListener([&](Widget*, TouchEventType type) {
        if (type == TouchEventType::Ended) ++tapsBelow;
    });
    scene()->addChild(below);
    harness.tapAt(Vec2{60, 60});
    // Shows first that the button can be reached at all; otherwise the later count would prove
    // nothing about the popup.
    ASSERT_EQ(tapsBelow, 1) << "reachable before the popup opens";

    KitPopup* popup = KitPopup::create("layer/KitPopupLayer.csb");
    scene()->addChild(popup, 10000, "Popup");
    EXPECT_EQ(popup->getMainView(), harness.find("Popup/PopupLayer"));
    EXPECT_EQ(popup->getMainView()->getLayoutName(), "layer/KitPopupLayer.csb");
    // In scales the panel from half size over 15 frames, so the wait lets it reach full size
    // before the taps.
    harness.stepSeconds(0.5f);

    // The panel covers x 75 to 675 and y 467 to 867. One tap lies below it and one above; both
    // report as taken, by the popup and not by the button underneath.
    EXPECT_TRUE(TouchDispatcher::getInstance().tap(Vec2{60, 60}));
    EXPECT_TRUE(TouchDispatcher::getInstance().tap(Vec2{375, 1200}));
    EXPECT_EQ(tapsBelow, 1) << "taps beside the panel never reach the screen below";
    ASSERT_TRUE(harness.tap("Popup/PopupLayer/Bg/OkBtn"));
    EXPECT_EQ(popup->okTaps, 1);
}

TEST_F(ScreenKitTest, AModalLayerPlaysInOnEntryAndOutOnceWhenDismissed) {
    int dismissed = 0;
    KitPopup* popup = KitPopup::create("layer/KitPopupLayer.csb");
    popup->dismissedCount = &dismissed;
    scene()->addChild(popup, 10000, "Popup");
    Node* bg = harness.find("Popup/PopupLayer/Bg");
    ASSERT_NE(bg, nullptr);
    // In is chosen on entry, before any frame has run.
    EXPECT_EQ(popup->getTimeline()->getCurrentAnimationName(), "In");
    harness.stepFrames(1);
    EXPECT_LT(bg->getScale(), 1.0f) << "In is playing";
    harness.stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(bg->getScale(), 1.0f);
    EXPECT_FALSE(popup->isDismissing());

    popup->dismiss();
    EXPECT_TRUE(popup->isDismissing());
    // Out takes the scale from 1 at frame 20 to 0 at frame 30, so after five frames the panel is
    // partly shrunk and the layer still there.
    harness.stepFrames(5);
    const float halfway = bg->getScale();
    EXPECT_LT(halfway, 1.0f);
    popup->dismiss(); // ignored: Out does not restart
    harness.stepFrames(1);
    // Had the second call started Out again, the scale would have jumped back towards 1 instead of
    // falling further.
    EXPECT_LT(bg->getScale(), halfway);
    EXPECT_NE(harness.find("Popup"), nullptr);
    // onDismissed waits for the removal; asking for the dismissal does not call it.
    EXPECT_EQ(dismissed, 0);
    harness.stepSeconds(0.2f);
    EXPECT_EQ(harness.find("Popup"), nullptr) << "removed on Out's last frame";
    EXPECT_EQ(dismissed, 1);
    // More time after the removal must not bring a second call.
    harness.stepSeconds(0.5f);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(ScreenKitTest, AModalLayerWithoutOutIsRemovedAtOnce) {
    int dismissed = 0;
    KitPopup* popup = KitPopup::create("layer/KitPlainLayer.csb");
    popup->dismissedCount = &dismissed;
    scene()->addChild(popup, 10000, "Popup");
    EXPECT_EQ(popup->getTimeline()->getCurrentAnimationName(), "") << "no In to play";
    // Without an Out animation dismiss() removes the layer within the call, and the test goes on
    // to use it.
    RefPtr<KitPopup> keep(popup);
    popup->dismiss();
    EXPECT_EQ(harness.find("Popup"), nullptr);
    EXPECT_EQ(dismissed, 1);
    popup->dismiss();
    EXPECT_EQ(dismissed, 1) << "a second call is ignored";
}

TEST_F(ScreenKitTest, TheFirstModalLayerOfATreeIsFoundInDepthFirstOrder) {
    // scene: [panel: [deep: [late]], early: [inner]], beside: elsewhere.
    Node* panel = Node::create();
    Node* deep = Node::create();
    KitPopup* late = KitPopup::create("layer/KitPlainLayer.csb");
    KitPopup* early = KitPopup::create("layer/KitPlainLayer.csb");
    KitPopup* inner = KitPopup::create("layer/KitPlainLayer.csb");
    // This popup gets no parent, so the test has to hold it itself.
    RefPtr<KitPopup> elsewhere(KitPopup::create("layer/KitPlainLayer.csb"));
    scene()->addChild(panel);
    scene()->addChild(early, 10000);
    panel->addChild(deep);
    early->addChild(inner);
    // late is not in the tree yet. early is found before its child inner because a node is looked
    // at before its children.
    EXPECT_EQ(ModalLayer::findFirstIn(scene()), early);
    // Now late comes first: it lies deeper, but under panel, which stands before early among the
    // scene's children. Being drawn on top does not count.
    deep->addChild(late);
    struct Case {
        const Node* root;
        const ModalLayer* first;
    };
    // The root itself counts as a match, a root outside the scene works too, and a null root gives
    // null.
    const Case cases[] = {
        {scene(), late},    {panel, late},  {deep, late},
        {early, early},     {inner, inner}, {elsewhere.get(), elsewhere.get()},
        {nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModalLayer::findFirstIn(c.root), c.first) << (c.root ? c.root->getName() : "no root");
    late->removeFromParent(true);
    // Its only popup is gone, and the search does not go on to panel's sibling early.
    EXPECT_EQ(ModalLayer::findFirstIn(panel), nullptr) << "gone with its removal";
    EXPECT_EQ(ModalLayer::findFirstIn(scene()), early);
    elsewhere.reset();
    early->removeFromParent(true);
    EXPECT_EQ(ModalLayer::findFirstIn(scene()), nullptr);
}

// --- button feedback ----------------------------------------------------------------

class ButtonFeedbackTest : public ScreenKitTest {
protected:
    void SetUp() override {
        // The base set-up must run first, as it provides the scene the button is added to.
        ScreenKitTest::SetUp();
        // The sound hook belongs to no test and captures this fixture, so TearDown must clear it
        // before the fixture is gone.
        setButtonFeedbackSound([this] { ++sounds; });
        button = Button::create();
        button->setContentSize(Size{200, 80});
        button->setPosition(375, 667);
        scene()->addChild(button);
    }
    void TearDown() override { setButtonFeedbackSound(nullptr); }

    TouchDispatcher& touches() { return TouchDispatcher::getInstance(); }

    int sounds = 0;
    int actions = 0;
    // Owned by the scene, not by the fixture.
    Button* button = nullptr;
};

TEST_F(ButtonFeedbackTest, PressedButtonsGrowAndGreyThenComeBackAndAct) {
    const std::pair<ButtonFeedbackScale, float> scales[] = {
        {ButtonFeedbackScale::Normal, 1.05f}, {ButtonFeedbackScale::Choice, 1.02f}, {ButtonFeedbackScale::Back, 1.1f}};
    for (const auto& [scale, factor] : scales) {
        sounds = actions = 0;
        // The same button gets new feedback in each round. The count of exactly one action below
        // shows that the new callback replaces the old one; added to it, the second round would
        // count two.
        addButtonFeedback(
            button, [this] { ++actions; }, scale);
        touches().touchBegan({375, 667});
        EXPECT_FLOAT_EQ(button->getScale(), factor);
        EXPECT_EQ(button->getColor(), (Color3B{166, 166, 166}));
        EXPECT_EQ(sounds, 1) << "the sound plays when the touch begins";
        EXPECT_EQ(actions, 0);
        // A small move, 5 right and 3 up, stays on the button, so the touch goes on and its
        // release still acts.
        touches().touchMoved({380, 670});
        EXPECT_FLOAT_EQ(button->getScale(), factor);
        touches().touchEnded({380, 670});
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
        EXPECT_EQ(button->getColor(), (Color3B{255, 255, 255}));
        EXPECT_EQ(actions, 1) << factor;
        EXPECT_EQ(sounds, 1);
    }
}

TEST_F(ButtonFeedbackTest, ACancelledTouchResetsTheButtonWithoutActing) {
    // A scale other than 1 shows that the factor multiplies the button's own scale: 0.8 times 1.05
    // is 0.84 while pressed.
    button->setScale(0.8f);
    addButtonFeedback(button, [this] { ++actions; });
    touches().touchBegan({375, 667});
    EXPECT_FLOAT_EQ(button->getScale(), 0.8f * 1.05f);
    touches().touchMoved({10, 10});
    touches().touchEnded({10, 10}); // released outside: cancelled
    EXPECT_FLOAT_EQ(button->getScale(), 0.8f) << "back to the scale it had before the touch";
    EXPECT_EQ(button->getColor(), (Color3B{255, 255, 255}));
    EXPECT_EQ(actions, 0);

    touches().touchBegan({375, 667});
    // The other way to lose a touch: it is cancelled while still on the button.
    touches().touchCanceled();
    EXPECT_FLOAT_EQ(button->getScale(), 0.8f);
    EXPECT_EQ(actions, 0);
    // One sound for each of the two touches begun; cancelling neither adds one nor takes one back.
    EXPECT_EQ(sounds, 2);
}

TEST_F(ButtonFeedbackTest, TheActionMayRemoveTheButtonAndAMissingButtonIsLogged) {
    addButtonFeedback(button, [this] {
        ++actions;
        // The button leaves the tree in the middle of its own touch handling, which still has to
        // finish and report the tap as taken.
        button->removeFromParent();
    });
    EXPECT_TRUE(touches().tap({375, 667}));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(button->getParent(), nullptr);

    testing_support::LogCapture log;
    // Nothing can be attached to a null button, so the call only logs.
    addButtonFeedback(nullptr, [] {});
    EXPECT_TRUE(log.contains("addButtonFeedback: no button"));
}

// --- node-owned listeners -------------------------------------------------------------

TEST_F(ScreenKitTest, ANodesListenersGoWithItsCleanupAndItsDestruction) {
    EventDispatcher& events = EventDispatcher::getInstance();
    std::vector<std::string> calls;

    Node* destroyed = Node::create();
    // The callback reads the node through a plain pointer, so the listener must not outlive it: a
    // later call would use freed memory.
    destroyed->listen("KitEvent", [&calls, destroyed](const CustomEvent&) { calls.push_back(destroyed->getName()); });
    Node* cleaned = Node::create();
    scene()->addChild(cleaned);
    cleaned->listen("KitEvent", [&](const CustomEvent&) { calls.push_back("cleaned"); });
    Node* kept = Node::create();
    scene()->addChild(kept);
    kept->listen("KitEvent", [&](const CustomEvent&) { calls.push_back("kept"); });
    events.dispatchCustomEvent("KitEvent");
    // Calls come in the order of listening. The first entry is empty because that node was never
    // named; it hears events without being in the tree.
    EXPECT_EQ(calls, (std::vector<std::string>{"", "cleaned", "kept"}));

    calls.clear();
    AutoreleasePool::getInstance().drain(); // frees `destroyed`, never added to a parent
    // The flag asks for cleanup with the removal, and that drops the listener. kept stays in the
    // scene and goes on hearing the event.
    cleaned->removeFromParent(true);
    events.dispatchCustomEvent("KitEvent");
    EXPECT_EQ(calls, (std::vector<std::string>{"kept"}));

    events.removeCustomEventListeners("KitEvent");
    EXPECT_EQ(events.listenerCount("KitEvent"), 0u) << "removal by name still works";
}

TEST_F(ScreenKitTest, AListenerThatRemovesItsOwnScreenFinishesSafely) {
    Node* screen = Node::create();
    scene()->addChild(screen, 0, "Screen");
    int calls = 0;
    // screen is captured by value, as the callback uses it after the node has left the tree.
    screen->listen("KitClose", [&, screen](const CustomEvent&) {
        screen->removeFromParent(true); // the last reference held by the tree
        // Writing to the node after its removal works only if the dispatch keeps it alive until
        // the callback returns.
        screen->setName("still alive");
        ++calls;
    });
    // Draining first takes away the pool's own reference. Otherwise the node would outlive its
    // removal in any case and the test would show nothing.
    AutoreleasePool::getInstance().drain();
    EventDispatcher::getInstance().dispatchCustomEvent("KitClose");
    // The listener went with its screen, so the second event reaches nobody and the count stays at
    // 1.
    EventDispatcher::getInstance().dispatchCustomEvent("KitClose");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(harness.find("Screen"), nullptr);
}

} // namespace
