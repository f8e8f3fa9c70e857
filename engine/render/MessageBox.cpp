/*
 * Sends every box along one path: show wraps its text in a request for ask, which fills in and
 * clamps the buttons, logs, and then hands over to the presenter if one is set, otherwise to the
 * backend. Both handlers are shared by the whole program and can be swapped at run time.
 */
#include "engine/render/MessageBox.h"

#include <SDL.h>

#include "engine/base/Log.h"

namespace engine {
namespace {

// Returns a reference so that setBackend can replace the stored function. The static is built on
// first use, already holding the native dialog.
MessageBox::Backend& backend() {
    static MessageBox::Backend installed = &MessageBox::showNativeDialog;
    return installed;
}

MessageBox::Presenter& presenter() {
    static MessageBox::Presenter installed;
    return installed;
}

// Calling an empty std::function throws, so a request without a callback is skipped.
void answer(const MessageBoxRequest& request, std::size_t button) {
    if (request.answered) request.answered(button);
}

} // namespace

void MessageBox::show(const std::string& message, const std::string& title) { ask({message, title, {}, 0, 0, {}}); }

void MessageBox::ask(MessageBoxRequest request) {
    // Must come before the subtraction below, which would wrap around for an empty list.
    if (request.buttons.empty()) request.buttons.emplace_back("OK");
    const std::size_t last = request.buttons.size() - 1;
    // An index past the end falls back to the last button: 5 with two buttons becomes 1.
    if (request.defaultButton > last) request.defaultButton = last;
    if (request.cancelButton > last) request.cancelButton = last;
    logInfo("message box: " + request.title + ": " + request.message);
    if (presenter()) {
        presenter()(request.message, request.title);
        return;
    }
    backend()(std::move(request));
}

MessageBox::Backend MessageBox::setBackend(Backend replacement) {
    Backend previous = std::move(backend());
    // An empty function is never stored, so ask can call the backend unchecked.
    backend() = replacement ? std::move(replacement) : Backend(&MessageBox::showNativeDialog);
    return previous;
}

MessageBox::Presenter MessageBox::setPresenter(Presenter replacement) {
    Presenter previous = std::move(presenter());
    presenter() = std::move(replacement);
    return previous;
}

void MessageBox::showNativeDialog(MessageBoxRequest request) {
    // Without a display, or when SDL cannot show its dialog, the box is only in the log: nobody answers.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t index = 0; index < request.buttons.size(); ++index) {
        Uint32 flags = 0;
        if (index == request.defaultButton) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (index == request.cancelButton) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The id is the button's index, which is what the callback receives. The text pointers
        // borrow from the request, so its strings must stay untouched until the dialog closes.
        buttons.push_back({flags, static_cast<int>(index), request.buttons[index].c_str()});
    }
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION,
                                    nullptr,
                                    request.title.c_str(),
                                    request.message.c_str(),
                                    static_cast<int>(buttons.size()),
                                    buttons.data(),
                                    nullptr};
    int pressed = -1;
    // Blocks until the dialog closes, so the callback runs before this method returns.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        logWarning(std::string("message box: cannot show it: ") + SDL_GetError());
        return;
    }
    // Closed by the window manager: as if cancelled.
    if (pressed < 0) pressed = static_cast<int>(request.cancelButton);
    answer(request, static_cast<std::size_t>(pressed));
}

} // namespace engine
