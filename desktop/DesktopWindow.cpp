#include "desktop/DesktopWindow.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/DialogLayer.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ScrollView.h"

namespace desktop {
namespace {

/// Room for the window system's frame: a title bar (30 to 45 pixels on common desktops) and borders.
/// The window is centred in the screen's usable area, and some window managers put the title bar above
/// the window while others put the whole frame where the window was asked for: half of the room on each
/// side keeps the title bar on the screen either way.
constexpr float kFrameWidth = 16;
constexpr float kFrameHeight = 96;

/// The screen's usable area (without panels); empty when the display cannot tell.
SDL_Rect usableScreen() {
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return {};
    return bounds;
}

/// SDL reads these when it makes the window's drawing surface (an OpenGL renderer's context).
void requestSurface(const engine::SurfaceAttributes& surface) {
    const std::pair<SDL_GLattr, int> attributes[] = {
        {SDL_GL_RED_SIZE, surface.red},     {SDL_GL_GREEN_SIZE, surface.green}, {SDL_GL_BLUE_SIZE, surface.blue},
        {SDL_GL_ALPHA_SIZE, surface.alpha}, {SDL_GL_DEPTH_SIZE, surface.depth}, {SDL_GL_STENCIL_SIZE, surface.stencil},
    };
    for (const auto& [attribute, bits] : attributes) {
        if (SDL_GL_SetAttribute(attribute, bits) != 0) {
            engine::logWarning(std::string("window: drawing surface attribute refused: ") + SDL_GetError());
        }
    }
}

} // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::open(const std::string& title, engine::Size designSize,
                                                   const engine::SurfaceAttributes& surface) {
    // Long compositions (a whole name in kana) come whole instead of cut at 32 bytes.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::logError(std::string("window: no display to open a window on: ") + SDL_GetError());
        return nullptr;
    }
    requestSurface(surface);
    const SDL_Rect usable = usableScreen();
    const engine::Size size = defaultSize(designSize, {static_cast<float>(usable.w), static_cast<float>(usable.h)});
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    const bool placed = usable.w > 0;
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), placed ? usable.x + (usable.w - width) / 2 : SDL_WINDOWPOS_CENTERED,
                         placed ? usable.y + (usable.h - height) / 2 : SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        engine::logError(std::string("window: cannot open the window: ") + SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(window, designSize));
}

engine::Size DesktopWindow::defaultSize(engine::Size designSize, engine::Size usable) {
    if (usable.width <= 0 || usable.height <= 0) return designSize;
    return engine::LetterboxViewport::fitWindowSize(designSize,
                                                    {usable.width - kFrameWidth, usable.height - kFrameHeight});
}

DesktopWindow::DesktopWindow(SDL_Window* window, engine::Size designSize)
    : window_(window), viewport_(designSize, designSize) {
    // Text input stays off until an edit box is focused, so keys are not eaten by an IME.
    SDL_StopTextInput();
    updateViewport();
}

DesktopWindow::~DesktopWindow() {
    if (textInputOn_) SDL_StopTextInput();
    SDL_DestroyWindow(window_);
}

std::unique_ptr<engine::RenderDevice> DesktopWindow::createRenderDevice(engine::RendererChoice choice) const {
    const engine::Size design = viewport_.getDesignSize();
    return engine::RenderDevice::createForWindow(window_, choice, static_cast<int>(design.width),
                                                 static_cast<int>(design.height));
}

void DesktopWindow::updateViewport() {
    int width = 0;
    int height = 0;
    // Mouse events come in window coordinates (not drawable pixels on high-DPI screens).
    SDL_GetWindowSize(window_, &width, &height);
    viewport_.setWindowSize({static_cast<float>(width), static_cast<float>(height)});
}

WindowEvent DesktopWindow::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        return WindowEvent::CloseRequested;
    case SDL_WINDOWEVENT:
        return handleWindowEvent(event.window);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        handleMouseButton(event.button);
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown_) {
            engine::TouchDispatcher::getInstance().touchMoved(
                viewport_.windowToDesign({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}));
        }
        break;
    case SDL_MOUSEWHEEL:
        handleWheel(event.wheel);
        break;
    case SDL_TEXTINPUT:
        // Committed text, typed or chosen in the IME.
        if (engine::EditBox* box = engine::EditBox::getFocused()) box->insertText(event.text.text);
        break;
    case SDL_TEXTEDITING:
        // The IME's text being composed (kana not yet turned into the chosen kanji).
        if (engine::EditBox* box = engine::EditBox::getFocused()) box->setComposition(event.edit.text);
        break;
    case SDL_TEXTEDITING_EXT:
        // A composition too long for SDL_TEXTEDITING; the text is ours to free.
        if (engine::EditBox* box = engine::EditBox::getFocused()) box->setComposition(event.editExt.text);
        SDL_free(event.editExt.text);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(event.key);
        break;
    default:
        break;
    }
    return WindowEvent::None;
}

void DesktopWindow::handleMouseButton(const SDL_MouseButtonEvent& button) {
    // The mouse's side Back button is the screen's back button, as Escape is.
    if (button.button == SDL_BUTTON_X1) {
        if (button.type != SDL_MOUSEBUTTONDOWN) return;
        if (engine::DialogLayer* dialog = engine::DialogLayer::getTopmost()) {
            dialog->pressCancel();
        } else {
            engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
        }
        return;
    }
    // A touch screen arrives here too, as SDL's mouse emulation of the first finger.
    if (button.button != SDL_BUTTON_LEFT) return;
    const engine::Vec2 location =
        viewport_.windowToDesign({static_cast<float>(button.x), static_cast<float>(button.y)});
    auto& touches = engine::TouchDispatcher::getInstance();
    if (button.type == SDL_MOUSEBUTTONDOWN) {
        // A tap outside the focused box ends its editing, as on a phone.
        if (engine::EditBox* box = engine::EditBox::getFocused()) {
            const engine::Vec2 inside = box->convertToNodeSpace(location);
            const engine::Size size = box->getContentSize();
            if (!engine::Rect{{0, 0}, size}.containsPoint(inside)) box->endEditing();
        }
        mouseDown_ = true;
        touches.touchBegan(location);
    } else if (mouseDown_) {
        mouseDown_ = false;
        touches.touchEnded(location);
    }
}

void DesktopWindow::handleWheel(const SDL_MouseWheelEvent& wheel) {
    const engine::Vec2 location =
        viewport_.windowToDesign({static_cast<float>(wheel.mouseX), static_cast<float>(wheel.mouseY)});
    engine::ScrollView* view = engine::ScrollView::findAt(engine::Director::getInstance().getRunningScene(), location);
    if (!view) return;
    // SDL's y is positive when the wheel rolls away from the player: towards the top of a list.
    const float flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    view->scrollByWheel({wheel.preciseX * flip, wheel.preciseY * flip});
}

void DesktopWindow::handleKey(const SDL_KeyboardEvent& key) {
    if (engine::DialogLayer* dialog = engine::DialogLayer::getTopmost()) {
        answerDialog(*dialog, key);
        return;
    }
    engine::EditBox* box = engine::EditBox::getFocused();
    if (!box) {
        postKeyCommand(key);
        return;
    }
    if (key.type != SDL_KEYDOWN) return;
    switch (key.keysym.sym) {
    case SDLK_BACKSPACE:
        box->deleteBackward();
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        box->confirm();
        break;
    case SDLK_ESCAPE:
        box->endEditing();
        break;
    default:
        break;
    }
}

void DesktopWindow::answerDialog(engine::DialogLayer& dialog, const SDL_KeyboardEvent& key) {
    // A skip held when the dialog opened still ends when Ctrl comes up.
    if (key.type == SDL_KEYUP && (key.keysym.sym == SDLK_LCTRL || key.keysym.sym == SDLK_RCTRL)) {
        engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kSkipReleased);
        return;
    }
    if (key.type != SDL_KEYDOWN || key.repeat != 0) return;
    switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        dialog.pressDefault();
        break;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        dialog.pressCancel();
        break;
    default:
        break;
    }
}

void DesktopWindow::postKeyCommand(const SDL_KeyboardEvent& key) {
    auto& events = engine::EventDispatcher::getInstance();
    const bool down = key.type == SDL_KEYDOWN;
    switch (key.keysym.sym) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        if (key.repeat == 0)
            events.dispatchCustomEvent(down ? engine::key_commands::kSkipPressed : engine::key_commands::kSkipReleased);
        break;
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        // One press is one tap; a held key does not run through the script.
        if (down && key.repeat == 0) events.dispatchCustomEvent(engine::key_commands::kAdvance);
        break;
    // A keyboard's Back key goes back too, as a phone's back button does. Backspace does not:
    // pressed to delete in a box that had lost its focus, it would leave the screen.
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        if (down && key.repeat == 0) events.dispatchCustomEvent(engine::key_commands::kBack);
        break;
    default:
        if (const int choice = choiceNumber(key.keysym.sym); choice > 0 && down && key.repeat == 0) {
            int number = choice;
            events.dispatchCustomEvent(engine::key_commands::kChoose, &number);
        }
        break;
    }
}

int DesktopWindow::choiceNumber(SDL_Keycode key) {
    if (key >= SDLK_1 && key <= SDLK_9) return static_cast<int>(key - SDLK_1) + 1;
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<int>(key - SDLK_KP_1) + 1;
    return 0;
}

WindowEvent DesktopWindow::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        viewport_.setWindowSize({static_cast<float>(event.data1), static_cast<float>(event.data2)});
        return WindowEvent::None;
    // Only minimising sends the game to the background: a player who switches to another
    // window leaves an idle game running beside it, so focus changes are no lifecycle change.
    case SDL_WINDOWEVENT_MINIMIZED:
        return changeBackground(true);
    case SDL_WINDOWEVENT_RESTORED:
        return changeBackground(false);
    case SDL_WINDOWEVENT_CLOSE:
        return WindowEvent::CloseRequested;
    default:
        return WindowEvent::None;
    }
}

WindowEvent DesktopWindow::changeBackground(bool background) {
    if (background == inBackground_) return WindowEvent::None;
    inBackground_ = background;
    if (background && mouseDown_) {
        mouseDown_ = false;
        engine::TouchDispatcher::getInstance().touchCanceled();
    }
    return background ? WindowEvent::EnteredBackground : WindowEvent::EnteredForeground;
}

void DesktopWindow::syncTextInput() {
    const bool wanted = engine::EditBox::getFocused() != nullptr;
    if (wanted == textInputOn_) return;
    textInputOn_ = wanted;
    if (wanted) {
        // The IME's candidate list opens next to the box being edited.
        const engine::EditBox* box = engine::EditBox::getFocused();
        const engine::Size size = box->getContentSize();
        const engine::Vec2 topLeft = viewport_.designToWindow(box->convertToWorldSpace({0, size.height}));
        const engine::Vec2 bottomRight = viewport_.designToWindow(box->convertToWorldSpace({size.width, 0}));
        SDL_Rect area{static_cast<int>(topLeft.x), static_cast<int>(topLeft.y),
                      static_cast<int>(bottomRight.x - topLeft.x), static_cast<int>(bottomRight.y - topLeft.y)};
        SDL_SetTextInputRect(&area);
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

} // namespace desktop
