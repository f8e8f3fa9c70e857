// A modal popup the way every screen builds one: layout + timeline, "In" on
// creation, a button that plays "Out", removal on the last frame of "Out".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "tests/scene/ContentFolder.h"
#include "tests/support/SceneHarness.h"

using namespace engine;

namespace {

// In grows Bg from scale 0.5 to 1 over frames 0 to 15, and Out shrinks it from 1 to 0 over frames
// 20 to 30. The equal keys at 15 and 20 hold the panel at full size between the two.
constexpr const char* kPopupLayout = R"({
  "root": { "name": "Root", "size": [750, 1334], "children": [
    { "type": "Layout", "name": "Bg", "size": [600, 400], "position": [75, 467], "touchEnabled": true,
      "children": [
        { "type": "Button", "name": "NegativeBtn", "size": [200, 80], "position": [150, 60],
          "title": { "text": "もどる" } },
      ] },
  ] },
  "animations": [ { "name": "In", "start": 0, "end": 15 }, { "name": "Out", "start": 20, "end": 30 } ],
  "timeline": [
    { "node": "Bg", "property": "scale", "frames": [ { "frame": 0, "value": 0.5 }, { "frame": 15, "value": 1 },
                                                      { "frame": 20, "value": 1 }, { "frame": 30, "value": 0 } ] },
  ],
})";

class PopupLayer : public Layer {
public:
    static PopupLayer* create() { return autoreleaseAfterInit(new PopupLayer()); }

private:
    bool init() override {
        if (!Layer::init()) return false;
        Node* view = LayoutLoader::createNode("layer/CommonPopupLayer.csb");
        // The test's path Popup/PopupLayer/Bg depends on this name: first the layer's name in the
        // scene, then this root, then the layout's child.
        view->setName("PopupLayer");
        addChild(view);
        timeline_ = LayoutLoader::createTimeline("layer/CommonPopupLayer.csb");
        runAction(timeline_);
        timeline_->play("In", false);
        auto* back = static_cast<Button*>(view->findNode("Bg/NegativeBtn"));
        back->addTouchEventListener([this](Widget*, TouchEventType type) {
            if (type == TouchEventType::Ended) removeLayer();
        });
        return true;
    }

    // The callback is installed here and not in init(), so the last frame of In cannot remove the
    // layer. It fires when Out ends, which lets the closing animation play before the node leaves
    // the tree.
    void removeLayer() {
        timeline_->play("Out", false);
        timeline_->setLastFrameCallback([this] { removeFromParent(true); });
    }

    Timeline* timeline_ = nullptr;
};

TEST(PopupScenarioTest, TheBackButtonPlaysOutAndThePopupRemovesItselfOnItsLastFrame) {
    testing_support::SceneHarness harness;
    scene_tests::ContentFolder content;
    content.write("layer/CommonPopupLayer.json", kPopupLayout);
    harness.runScene(Scene::create());
    harness.getRunningScene()->addChild(PopupLayer::create(), 10000, "Popup");

    Node* bg = harness.find("Popup/PopupLayer/Bg");
    ASSERT_NE(bg, nullptr);
    harness.stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(bg->getScale(), 1.0f) << "In has finished";

    ASSERT_TRUE(harness.tap("Popup/PopupLayer/Bg/NegativeBtn"));
    harness.stepFrames(5);
    EXPECT_LT(bg->getScale(), 1.0f);
    EXPECT_NE(harness.find("Popup"), nullptr);
    // Out spans 10 frames. Five have been stepped, and 0.2 seconds adds 12 more at 60 a second,
    // which passes its last frame.
    harness.stepSeconds(0.2f);
    EXPECT_EQ(harness.find("Popup"), nullptr);
    // Keeps stepping with the popup gone, so that an action still tied to it would get a chance to
    // run.
    harness.stepSeconds(1.0f);
}

} // namespace
