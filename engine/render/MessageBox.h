#pragma once
// The platform's message box: a title, a message and its buttons (one OK
// button unless the caller names others).
//
//     engine::MessageBox::show(message, title);
//     engine::MessageBox::ask({message, title, {"Retry", "Close"}, 0, 1, [this](std::size_t button) { ... }});
//
// How a box is shown is the backend's business: by default SDL's own dialog
// (it needs a helper program the desktop may lack, and then the box is only
// logged); the application installs the game's in-game dialog at launch.
// Tests and scripted runs that want to see the boxes instead install a
// presenter: it gets every box, nothing is shown and nobody answers (a
// question's `answered` never runs), as when nobody is at the screen.
// Every box is logged in one line. `show` and `ask` return at once; the
// answer comes when the player presses a button. Main thread only.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct MessageBoxRequest {
    std::string message;
    std::string title;
    /// The buttons from left (or top) to right; empty: one "OK".
    std::vector<std::string> buttons;
    /// The button Return presses.
    std::size_t defaultButton = 0;
    /// The button Escape (and a phone's back key) presses.
    std::size_t cancelButton = 0;
    /// Gets the index of the pressed button; may be empty.
    std::function<void(std::size_t button)> answered;
};

class MessageBox {
public:
    using Presenter = std::function<void(const std::string& message, const std::string& title)>;
    using Backend = std::function<void(MessageBoxRequest request)>;

    static void show(const std::string& message, const std::string& title);
    static void ask(MessageBoxRequest request);

    /// Replaces how boxes are shown; an empty one restores SDL's dialog. Returns the previous one.
    static Backend setBackend(Backend backend);
    /// Puts an observer in the backend's place (see above); an empty one gives the backend back.
    static Presenter setPresenter(Presenter presenter);
    /// SDL's own dialog, the default backend; when it cannot show, the box is only logged.
    static void showNativeDialog(MessageBoxRequest request);
};

} // namespace engine
