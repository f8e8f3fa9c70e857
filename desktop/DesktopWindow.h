#pragma once
// The desktop window: the design area (750 x 1334) shown at the largest size
// that fits the screen with its title bar, and scaled to fit whatever size
// the player resizes it to, keeping its proportions (letterbox). It turns SDL's events into what the game understands:
// the left mouse button is touch 0 in design points, the mouse wheel scrolls the list under the pointer, typed text
// (including IME text, and the IME's text while it is being composed) goes to the focused edit box, and minimising and
// closing become lifecycle changes. Losing the focus is none: the game keeps running beside the window the player
// switched to.

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/platform/ApplicationDelegate.h"
#include "engine/render/LetterboxViewport.h"
#include "engine/render/RenderDevice.h"

namespace engine {
class DialogLayer;
} // namespace engine

namespace desktop {

/// What the window wants from the loop after its events were handled.
enum class WindowEvent { None, EnteredBackground, EnteredForeground, CloseRequested };

class DesktopWindow {
public:
    /// Opens the window for `designSize`, asking the window system for `surface`
    /// before the window exists; null, with one log line, when there is no display.
    static std::unique_ptr<DesktopWindow> open(const std::string& title, engine::Size designSize,
                                               const engine::SurfaceAttributes& surface = {});
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    /// The renderer for this window, drawing through a design-size canvas.
    std::unique_ptr<engine::RenderDevice> createRenderDevice(engine::RendererChoice choice) const;

    /// The window's first size on a screen whose usable area is `usable` (no panels): the design
    /// size, or the largest of its proportions that leaves room for a title bar and frame.
    static engine::Size defaultSize(engine::Size designSize, engine::Size usable);

    /// Handles one SDL event: touches and text go to the scene at once; lifecycle changes are returned.
    /// Takes ownership of an SDL_TEXTEDITING_EXT event's text.
    WindowEvent handleEvent(const SDL_Event& event);
    /// Starts or stops SDL's text input (and the IME) to follow the focused edit box.
    void syncTextInput();

    SDL_Window* getSdlWindow() const { return window_; }
    const engine::LetterboxViewport& getViewport() const { return viewport_; }
    bool isInBackground() const { return inBackground_; }

private:
    DesktopWindow(SDL_Window* window, engine::Size designSize);
    void handleMouseButton(const SDL_MouseButtonEvent& button);
    void handleWheel(const SDL_MouseWheelEvent& wheel);
    void handleKey(const SDL_KeyboardEvent& key);
    /// Return and Escape press the dialog's default and cancel buttons; other keys wait for it.
    static void answerDialog(engine::DialogLayer& dialog, const SDL_KeyboardEvent& key);
    /// Keys for what the mouse does, as engine key commands (KeyCommands.h).
    void postKeyCommand(const SDL_KeyboardEvent& key);
    /// The choice a digit key names (1 to 9, top row or keypad), 0 for any other key.
    static int choiceNumber(SDL_Keycode key);
    WindowEvent handleWindowEvent(const SDL_WindowEvent& event);
    WindowEvent changeBackground(bool background);
    void updateViewport();

    SDL_Window* window_;
    engine::LetterboxViewport viewport_;
    bool mouseDown_ = false;
    bool textInputOn_ = false;
    bool inBackground_ = false;
};

} // namespace desktop
