#pragma once
// The standard feedback of the game's buttons, in one place.
//
//     engine::addButtonFeedback(find<engine::Button>(view, "Footer/TalkBtn"), [this] { goTalk(); });
//     engine::addButtonFeedback(choiceButton, [this, index] { choose(index); }, engine::ButtonFeedbackScale::Choice);
//     engine::addButtonFeedback(backButton, [this] { dismiss(); }, engine::ButtonFeedbackScale::Back);
//
// While a touch is down (Began and every Moved) the button is scaled up by
// its factor (Normal 1.05, Choice 1.02, Back 1.1 for back and home buttons)
// and tinted grey (166, 166, 166); on Ended or Canceled it gets back the
// scale and colour it had when the touch began (1.0 and white for a button
// as laid out). Began plays the button sound; the action runs on Ended only,
// after the button looks normal again, and may remove the button.
// addButtonFeedback takes the widget's touch-event callback slot (replacing
// any callback there) and makes the widget touch enabled. A null widget is
// logged and ignored. Main thread only.
//
// The sound is the application's: at launch it installs
//     engine::setButtonFeedbackSound([] { CustomAudioManager::getInstance().play("Button", ""); });
// Until then (and in tests that install none) buttons are silent.

#include <functional>

#include "engine/ui/Widget.h"

namespace engine {

enum class ButtonFeedbackScale { Normal, Choice, Back };
/// A few buttons (an opening's skip, a home button, some popup buttons) give the look without the sound.
enum class ButtonFeedbackSound { Play, Silent };

/// 1.05, 1.02 or 1.1.
float buttonFeedbackFactor(ButtonFeedbackScale scale);

void addButtonFeedback(Widget* button, std::function<void()> action,
                       ButtonFeedbackScale scale = ButtonFeedbackScale::Normal,
                       ButtonFeedbackSound sound = ButtonFeedbackSound::Play);

/// Replaces the sound played when a touch begins on any button with feedback; an empty function silences it.
void setButtonFeedbackSound(std::function<void()> play);

} // namespace engine
