/*
 * Plays a choice popup through its life: the layout is built and fades in, a choice comes by tap
 * or by key, and the popup fades out and removes itself. One last-frame callback serves both fades
 * and tells them apart by the name of the animation playing. `fadedIn_` and `leaving_` record how
 * far the popup has come, and the caller's callbacks wait in `afterFadeIn_` and `afterFadeOut_`
 * until their fade ends.
 */
#include "game/script/ChoicePopup.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Actions.h"
#include "engine/scene/KeyCommands.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Widget.h"
#include "game/script/ScriptConfig.h"

namespace {

// Slots count from 1, so index 2 gives "ALL/btn2". The loops below stop at the first missing
// number, so a layout must number its slots without gaps.
std::string buttonPath(int index) { return "ALL/btn" + std::to_string(index); }
constexpr int kTapGuardZOrder = 1000000;

} // namespace

ChoicePopup* ChoicePopup::create(std::string_view layout) {
    auto* popup = new ChoicePopup();
    if (!popup->initWithChoices(layout)) {
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool ChoicePopup::initWithChoices(std::string_view layout) {
    if (!initWithLayout(layout, "SelectPopup")) return false;
    listen(std::string(engine::key_commands::kChoose), [this](const engine::CustomEvent& event) {
        if (event.userData) chooseByKey(*static_cast<const int*>(event.userData));
    });
    guardTaps();
    engine::Timeline* timeline = getTimeline();
    timeline->setLastFrameCallback([this] { onLastFrame(); });
    if (timeline->isAnimationInfoExists(script_config::kChoiceFadeIn)) {
        timeline->play(script_config::kChoiceFadeIn, false);
    } else {
        engine::logWarning(std::string(layout) + ": no \"FadeIn\" animation; the choices are usable at once");
        // No last frame will report the fade-in, so the flag is set here; otherwise a callback
        // given to onFadedIn would wait forever.
        fadedIn_ = true;
    }
    return true;
}

void ChoicePopup::guardTaps() {
    // Above the buttons, swallowing every touch until it goes.
    tapGuard_ = engine::Widget::create();
    tapGuard_->setAnchorPoint({0, 0});
    tapGuard_->setContentSize(getContentSize());
    tapGuard_->setTouchEnabled(true);
    tapGuard_->setSwallowTouches(true);
    addChild(tapGuard_, kTapGuardZOrder, "TapGuard");
    scheduleOnce(
        [this](float) {
            tapGuard_->removeFromParent(true);
            tapGuard_ = nullptr;
        },
        script_config::kChoiceTapGuardSeconds, "TapGuard");
}

// A key obeys the same locks as a tap: after lockButtons the button no longer takes touches, and
// the key does nothing.
void ChoicePopup::chooseByKey(int index) {
    engine::Button* button = getButton(index);
    if (!isRunning() || !isReady() || leaving_ || !button || !button->isTouchEnabled()) return;
    // hideButtonsFrom hides the slot and leaves the button's own flag alone, so each parent up to
    // the popup is checked as well.
    for (const engine::Node* node = button; node && node != this; node = node->getParent())
        if (!node->isVisible()) return;
    // A tap on the button's middle, so the key plays what a click plays (its feedback and sound).
    const engine::Size size = button->getContentSize();
    engine::TouchDispatcher::getInstance().tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
}

engine::Button* ChoicePopup::getButton(int index) const {
    engine::Node* slot = getMainView()->findNode(buttonPath(index));
    return slot ? dynamic_cast<engine::Button*>(slot->getChildByName("SelectBtn")) : nullptr;
}

engine::Text* ChoicePopup::getLabel(int index) const {
    engine::Button* button = getButton(index);
    return button ? engine::find<engine::Text>(button, "SelectLabel") : nullptr;
}

// With slots 1 to 4 and `firstUnused` 3, this hides 3 and 4 and ends when 5 is not found.
void ChoicePopup::hideButtonsFrom(int firstUnused) {
    for (int index = firstUnused;; ++index) {
        engine::Node* slot = getMainView()->findNode(buttonPath(index));
        if (!slot) return;
        slot->setVisible(false);
    }
}

void ChoicePopup::lockButtons() {
    for (int index = 1;; ++index) {
        engine::Button* button = getButton(index);
        if (!button) return;
        button->setTouchEnabled(false);
    }
}

// Before the fade-in ends only one callback is kept: a later call replaces the earlier one.
void ChoicePopup::onFadedIn(std::function<void()> then) {
    if (fadedIn_) {
        if (then) then();
        return;
    }
    afterFadeIn_ = std::move(then);
}

// Only the first call counts; a repeated one is dropped together with its `then`.
void ChoicePopup::fadeOutAndLeave(std::function<void()> then) {
    if (leaving_) return;
    leaving_ = true;
    afterFadeOut_ = std::move(then);
    engine::Timeline* timeline = getTimeline();
    if (timeline->isAnimationInfoExists(script_config::kChoiceFadeOut)) {
        timeline->play(script_config::kChoiceFadeOut, false);
        return;
    }
    // No FadeOut to wait for: leave on the next frame, as a one-frame animation would.
    runAction(engine::CallFunction::create([this] { leave(); }));
}

void ChoicePopup::onLastFrame() {
    const std::string& playing = getTimeline()->getCurrentAnimationName();
    if (playing == script_config::kChoiceFadeIn && !fadedIn_) {
        // Set before the callback runs, so an onFadedIn call made inside it is answered at once.
        fadedIn_ = true;
        if (auto then = std::move(afterFadeIn_)) then();
    } else if (playing == script_config::kChoiceFadeOut && leaving_) {
        leave();
    }
}

void ChoicePopup::leave() {
    // Removal may drop the last reference to the popup; this one keeps it alive until `then` has
    // returned.
    engine::RefPtr<ChoicePopup> keepAlive(this);
    std::function<void()> then = std::move(afterFadeOut_);
    afterFadeOut_ = nullptr;
    getTimeline()->clearLastFrameCallback();
    removeFromParent(true);
    if (then) then();
}
