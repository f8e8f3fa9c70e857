/*
 * Sends every message to one replaceable presenter, whose default logs the text first and then
 * opens a dialog if SDL's video is running.
 */
#include "engine/render/MessageBox.h"

#include <SDL.h>

#include "engine/base/Log.h"

namespace engine {
namespace {

void showSdlMessageBox(const std::string& message, const std::string& title) {
    logInfo("message box: " + title + ": " + message);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), nullptr) != 0) {
        logWarning(std::string("message box: cannot show it: ") + SDL_GetError());
    }
}

// A function-local static is built on first use, so a presenter can be installed or called even
// during static initialisation.
MessageBox::Presenter& presenter() {
    static MessageBox::Presenter installed = showSdlMessageBox;
    return installed;
}

} // namespace

void MessageBox::show(const std::string& message, const std::string& title) { presenter()(message, title); }

MessageBox::Presenter MessageBox::setPresenter(Presenter replacement) {
    // The old presenter is moved out first; the slot then gets a new value at once, because a
    // moved-from function has no specified content.
    Presenter previous = std::move(presenter());
    presenter() = replacement ? std::move(replacement) : Presenter(showSdlMessageBox);
    return previous;
}

} // namespace engine
