#pragma once
// The platform's message box: a title, a message and one OK button. On the
// desktop it is SDL's own dialog; headless runs and tests install another
// presenter (the default falls back to the log when no display is up).
// Main thread only; `show` returns when the player has closed the box.

#include <functional>
#include <string>

namespace engine {

class MessageBox {
public:
    using Presenter = std::function<void(const std::string& message, const std::string& title)>;

    static void show(const std::string& message, const std::string& title);
    /// Replaces the presenter; an empty one restores SDL's dialog. Returns the previous one.
    static Presenter setPresenter(Presenter presenter);
};

} // namespace engine
