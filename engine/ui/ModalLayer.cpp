/*
 * Builds a modal layer from a named layout and takes it away again. initWithLayout() creates the
 * shield, the layout root and the timeline in that order; dismiss() later leads to
 * finishDismiss(), either directly or from the timeline's last-frame callback.
 */
#include "engine/ui/ModalLayer.h"

#include <string>

#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {
constexpr std::string_view kIn = "In";
constexpr std::string_view kOut = "Out";
// Below everything the layout adds, so the layout's widgets are hit first.
constexpr int kShieldZOrder = -1000000;
} // namespace

bool ModalLayer::initWithLayout(std::string_view layoutName, std::string_view rootName) {
    if (!Layer::init()) return false;

    shield_ = Widget::create();
    if (!shield_) return false;
    shield_->setAnchorPoint(Vec2{0, 0});
    shield_->setPosition(Vec2{0, 0});
    shield_->setContentSize(getContentSize());
    shield_->setTouchEnabled(true);
    shield_->setSwallowTouches(true);
    addChild(shield_, kShieldZOrder, "ModalShield");

    mainView_ = LayoutLoader::createNode(layoutName);
    mainView_->setName(std::string(rootName));
    addChild(mainView_);

    timeline_.reset(LayoutLoader::createTimeline(layoutName));
    runAction(timeline_.get());
    if (timeline_->isAnimationInfoExists(kIn)) timeline_->play(kIn, false);
    return true;
}

void ModalLayer::setShieldEnabled(bool enabled) {
    if (shield_) shield_->setTouchEnabled(enabled);
}

void ModalLayer::dismiss() {
    if (dismissing_) return;
    // Never reset, so a dismissed layer cannot be dismissed a second time and onDismissed() runs
    // once.
    dismissing_ = true;
    if (!timeline_ || !timeline_->isAnimationInfoExists(kOut)) {
        finishDismiss();
        return;
    }
    // The name check lets only Out's last frame remove the layer, not that of another animation
    // played meanwhile.
    timeline_->setLastFrameCallback([this] {
        if (timeline_->getCurrentAnimationName() == kOut) finishDismiss();
    });
    timeline_->play(kOut, false);
}

void ModalLayer::finishDismiss() {
    // Leaving the parent can drop the last other reference; this one keeps the layer alive until
    // the function returns.
    RefPtr<ModalLayer> keepAlive(this);
    if (timeline_) timeline_->clearLastFrameCallback();
    onDismissed();
    removeFromParent(true);
}

} // namespace engine
