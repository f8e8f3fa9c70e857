/*
 * Gives a widget its pressed look, sound and action through one touch listener. The listener holds
 * a RestingLook: press() fills it on the first event of a touch, and release() puts it back. One
 * sound function is shared by the buttons and looked up at each touch, so replacing it also
 * affects buttons set up earlier.
 */
#include "engine/ui/ButtonFeedback.h"

#include <memory>

#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr Color3B kPressedTint{166, 166, 166};

// Returns a reference, so the setter and the listeners work on the same function. It starts out
// empty, which means silence.
std::function<void()>& buttonSound() {
    static std::function<void()> sound;
    return sound;
}

// What the button looked like before the touch, restored when it ends.
struct RestingLook {
    float scaleX = 1;
    float scaleY = 1;
    Color3B color;
    bool pressed = false;
};

// Runs on Began and on every Moved. The look is saved only the first time, and the scale is worked
// out from the saved one, so repeats do not add up: 1.0 with factor 1.05 stays 1.05 instead of
// growing to 1.1025.
void press(Widget& button, RestingLook& look, float factor) {
    if (!look.pressed) {
        look = RestingLook{button.getScaleX(), button.getScaleY(), button.getColor(), true};
    }
    button.setScale(look.scaleX * factor, look.scaleY * factor);
    button.setColor(kPressedTint);
}

void release(Widget& button, RestingLook& look) {
    // Without a saved look the defaults would overwrite the button's real scale and colour.
    if (!look.pressed) return;
    look.pressed = false;
    button.setScale(look.scaleX, look.scaleY);
    button.setColor(look.color);
}

} // namespace

float buttonFeedbackFactor(ButtonFeedbackScale scale) {
    switch (scale) {
    case ButtonFeedbackScale::Choice:
        return 1.02f;
    case ButtonFeedbackScale::Back:
        return 1.1f;
    case ButtonFeedbackScale::Normal:
        break;
    }
    return 1.05f;
}

void addButtonFeedback(Widget* button, std::function<void()> action, ButtonFeedbackScale scale,
                       ButtonFeedbackSound sound) {
    if (!button) {
        logError("addButtonFeedback: no button (a layout node is missing or not a widget); feedback not added");
        return;
    }
    button->setTouchEnabled(true);
    const float factor = buttonFeedbackFactor(scale);
    const bool audible = sound == ButtonFeedbackSound::Play;
    // Shared, because copies of the listener must all see the same saved look.
    auto look = std::make_shared<RestingLook>();
    button->addTouchEventListener(
        [action = std::move(action), factor, audible, look](Widget* sender, TouchEventType type) {
            switch (type) {
            case TouchEventType::Began:
                press(*sender, *look, factor);
                if (audible && buttonSound()) buttonSound()();
                break;
            case TouchEventType::Moved:
                press(*sender, *look, factor);
                break;
            case TouchEventType::Ended:
                // Restored before the action runs, as the action may remove the button.
                release(*sender, *look);
                // A copy: the action may replace this very callback.
                if (action) {
                    const std::function<void()> run = action;
                    run();
                }
                break;
            case TouchEventType::Canceled:
                release(*sender, *look);
                break;
            }
        });
}

void setButtonFeedbackSound(std::function<void()> play) { buttonSound() = std::move(play); }

} // namespace engine
