#pragma once
// The base of every modal layer: popups, the share layer, the tutorial and
// login-bonus layers, choice popups.
//
//     class CommonPopupLayer : public engine::ModalLayer {
//     public:
//         static CommonPopupLayer* create() { return autoreleaseAfterInit(new CommonPopupLayer()); }
//     private:
//         bool init() override {
//             if (!initWithLayout("layer/CommonPopupLayer.csb", "PopupLayer")) return false;
//             if (auto* back = engine::find<engine::Button>(getMainView(), "Bg/NegativeBtn"))
//                 engine::addButtonFeedback(back, [this] { dismiss(); }, engine::ButtonFeedbackScale::Back);
//             return true;
//         }
//         void onDismissed() override { /* tell the screen below */ }
//     };
//     scene->addChild(CommonPopupLayer::create(), 10000);   // the caller picks the local z-order
//
// What it gives:
// - A full-screen touch shield below the layout: a touch that begins anywhere
//   on the layer and is not claimed by one of the layout's widgets is
//   swallowed, so a tap beside the panel never reaches the screen below.
// - The layout root, named `rootName`, as the layer's child (getMainView()),
//   and the layout's timeline running on the layer (getTimeline()); "In" is
//   played once on entry when the layout has it.
// - dismiss(): plays "Out" and removes the layer from its parent (with
//   cleanup) on Out's last frame, or at once when the layout has no "Out".
//   A second call, while Out plays, is ignored. onDismissed() runs just
//   before the removal. Dismissing takes the timeline's last-frame callback.
// Main thread only.

#include <string_view>

#include "engine/base/Ref.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Layer.h"

namespace engine {

class Widget;

class ModalLayer : public Layer {
public:
    std::string_view getTypeName() const override { return "ModalLayer"; }

    /// The layout root (named as given to initWithLayout); null before it.
    Node* getMainView() const { return mainView_; }
    /// The layout's timeline, running on this layer; null before initWithLayout.
    Timeline* getTimeline() const { return timeline_.get(); }

    /// Plays "Out", then removes the layer; see above.
    void dismiss();
    bool isDismissing() const { return dismissing_; }

    /// The first modal layer of `root`'s tree (`root` included) in depth-first
    /// child order; null when there is none. Looks through the layers alive,
    /// not the whole tree: cheap enough to ask on every frame.
    static ModalLayer* findFirstIn(const Node* root);

protected:
    ModalLayer();
    ~ModalLayer() override;
    /// Layer set-up, shield, layout root and timeline. Subclasses call it from init().
    bool initWithLayout(std::string_view layoutName, std::string_view rootName);
    /// Runs once, just before the dismissed layer leaves its parent.
    virtual void onDismissed() {}
    /// Turns the touch shield off (on) for a layer whose player must act on
    /// the screen below for a while (a guided step).
    void setShieldEnabled(bool enabled);

private:
    void finishDismiss();

    Widget* shield_ = nullptr;
    Node* mainView_ = nullptr;
    RefPtr<Timeline> timeline_;
    bool dismissing_ = false;
};

} // namespace engine
