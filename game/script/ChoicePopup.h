#pragma once
// The popup of choice buttons that a script's choice line opens. It covers
// the whole screen (taps beside its buttons never reach the tap area), plays
// "FadeIn" when built and "FadeOut" when a choice is taken, and leaves when
// FadeOut ends. For its first 0.3 s on screen it takes no tap at all. A layout without one of the two animations goes
// on at once, so a content mistake never stalls the script.
//
// Layout contract: "ALL/btn<i>/SelectBtn" (a button) with its label
// "SelectBtn/SelectLabel", for i = 1 .. as many choices as scripts use.
// Desktop keys: the digit keys take the choice of their number (KeyCommands.h).
// Main thread only.

#include <functional>
#include <string_view>

#include "engine/ui/Button.h"
#include "engine/ui/ModalLayer.h"
#include "engine/ui/Text.h"

class ChoicePopup : public engine::ModalLayer {
public:
    /// Autoreleased; the layout is "layer/SelectPopup2.csb" or "layer/SelectPopup3.csb".
    static ChoicePopup* create(std::string_view layout);
    std::string_view getTypeName() const override { return "ChoicePopup"; }

    /// The button of choice `index` (1-based), or null when the layout has none.
    engine::Button* getButton(int index) const;
    engine::Text* getLabel(int index) const;
    /// Hides the buttons from `firstUnused` on (a popup laid out for more choices than the line has).
    void hideButtonsFrom(int firstUnused);
    /// Every button stops taking touches (a choice has been taken).
    void lockButtons();
    /// The desktop's digit key `index`: taps that choice when it is on show and takes touches.
    void chooseByKey(int index);

    /// Runs `then` when FadeIn has played (at once when it has already ended).
    void onFadedIn(std::function<void()> then);
    bool hasFadedIn() const { return fadedIn_; }
    /// Faded in and past its first moment: a tap on a button takes that choice.
    bool isReady() const { return fadedIn_ && !tapGuard_; }
    /// Plays FadeOut; at its last frame the popup leaves its parent, then `then` runs.
    void fadeOutAndLeave(std::function<void()> then);

private:
    ChoicePopup() = default;
    bool initWithChoices(std::string_view layout);
    void guardTaps();
    void onLastFrame();
    void leave();

    engine::Widget* tapGuard_ = nullptr;
    std::function<void()> afterFadeIn_;
    std::function<void()> afterFadeOut_;
    bool fadedIn_ = false;
    bool leaving_ = false;
};
