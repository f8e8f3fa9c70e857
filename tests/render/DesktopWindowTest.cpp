// The desktop window's input: the mouse as touches in design points at any
// window size, typed text for the focused edit box, and the lifecycle
// changes that minimising, focus and closing mean. Needs a display (Xvfb
// under scripts/test.sh).

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/DesktopLoop.h"
#include "desktop/DesktopWindow.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Utf8.h"
#include "engine/ui/Widget.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

namespace {

using desktop::WindowEvent;

// For SDL_WINDOWEVENT_SIZE_CHANGED, data1 and data2 are the new width and height in that order.
// The other kinds sent here carry nothing in them, hence the zero defaults.
SDL_Event windowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

// x and y are window coordinates counted from the top left, not design points. The button is the
// left one unless the caller overwrites it afterwards, as the side-button check does.
SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// Each test gets a fresh 750 x 1334 window and a harness that runs scenes. Tests build SDL events
// by hand and pass them straight to handleEvent, so nothing depends on a real mouse, keyboard or
// window manager sending them.
class DesktopWindowTest : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // An empty DISPLAY counts as none. Skipping in SetUp also keeps the test body from
        // running, which is why the bodies use window_ without checking it; the fatal assertion on
        // the opened window works the same way.
        if (!display || !*display) GTEST_SKIP() << "no display (scripts/test.sh runs the suite under Xvfb)";
        window_ = desktop::DesktopWindow::open("test", {750, 1334});
        ASSERT_TRUE(window_);
    }

    std::unique_ptr<desktop::DesktopWindow> window_;
    // Declared after window_, so it is destroyed first, while the window still exists.
    testing_support::SceneHarness harness_;
};

TEST_F(DesktopWindowTest, TheMouseTouchesDesignPointsWhateverTheWindowSize) {
    engine::Scene* scene = engine::Scene::create();
    engine::Widget* target = engine::Widget::create();
    target->setAnchorPoint({0, 0});
    target->setContentSize({100, 100});
    target->setPosition(600, 100); // design (600..700, 100..200): bottom right
    target->setTouchEnabled(true);
    std::vector<engine::TouchEventType> seen;
    target->addTouchEventListener([&](engine::Widget*, engine::TouchEventType type) { seen.push_back(type); });
    scene->addChild(target);
    harness_.runScene(scene);

    // Half size: design (650, 150) is window (325, 592).
    window_->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 375, 667));
    // The y axis flips on the way from window to design: x is 325 * 750 / 375 = 650 and y is (667
    // - 592) * 1334 / 667 = 150, which is inside the target.
    window_->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 325, 592));
    window_->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 325, 592));
    // The exact list also proves that a press and release on one spot reports no move and no
    // cancel in between.
    EXPECT_EQ(seen, (std::vector{engine::TouchEventType::Began, engine::TouchEventType::Ended}));

    // Stretched twice as wide: the same window point is now left of the target.
    seen.clear();
    // The axes scale independently. The width now matches the design, so x stays 325, well short
    // of the target's left edge at 600, while y still maps to 150. Only x can make this press
    // miss.
    window_->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 750, 667));
    window_->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 325, 592));
    window_->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 325, 592));
    EXPECT_TRUE(seen.empty());
}

TEST_F(DesktopWindowTest, TheWheelScrollsTheListUnderThePointer) {
    engine::Scene* scene = engine::Scene::create();
    engine::ScrollView* list = engine::ScrollView::create();
    list->setContentSize({300, 300});
    list->setInnerContainerSize({300, 900});
    list->setPosition(0, 1034); // design (0..300, 1034..1334): the window's top-left corner
    scene->addChild(list);
    harness_.runScene(scene);
    // Read once the scene is running, so the checks below measure movement from wherever the list
    // came to rest, not from an assumed coordinate.
    const float top = list->getInnerContainerPosition().y;

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1; // rolled towards the player: further down the list
    wheel.wheel.preciseY = -1;
    // At one window pixel per design point, y = 100 is design height 1234, level with the list.
    // The pointer therefore misses only because x = 600 lies beyond the list's right edge at 300.
    wheel.wheel.mouseX = 600; // beside the list: nothing moves
    wheel.wheel.mouseY = 100;
    window_->handleEvent(wheel);
    // A simulated second passes before every position check, so a scroll spread over several
    // frames has finished by then. The same wait after the miss makes sure no late movement goes
    // unnoticed.
    harness_.stepSeconds(1);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top);

    wheel.wheel.mouseX = 100; // over the list
    window_->handleEvent(wheel);
    harness_.stepSeconds(1);
    // Moving the inner container up brings lower rows into view, so scrolling down raises y. The
    // content is 900 tall in a view of 300, which leaves 600 to travel.
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top + engine::ScrollView::kWheelStep);

    // The event is reused with y still -1; only the direction flag changes. The handler has to
    // reverse the sign, so the same number now takes the list back up to where it began.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED; // "natural" scrolling reports the other way round
    window_->handleEvent(wheel);
    harness_.stepSeconds(1);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top);
}

TEST_F(DesktopWindowTest, MinimisingAndClosingAreLifecycleChangesButFocusIsNot) {
    // The rows run in order on one window, and what a row expects depends on the state the earlier
    // rows left. The second MINIMIZED, for example, gives None only because the first already
    // reported the background. Reordering or removing rows changes the expected values after them.
    const struct {
        SDL_Event event;
        WindowEvent expected;
    } steps[] = {
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent::None}, // alt-tab: the game keeps running
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent::None},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent::EnteredBackground},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent::None},    // already in the background
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent::None}, // still minimised
        {windowEvent(SDL_WINDOWEVENT_RESTORED), WindowEvent::EnteredForeground},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent::None},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent::EnteredBackground},
        {windowEvent(SDL_WINDOWEVENT_RESTORED), WindowEvent::EnteredForeground},
        {windowEvent(SDL_WINDOWEVENT_CLOSE), WindowEvent::CloseRequested},
    };
    // The same event occurs in several rows, so the index is what tells a failing row from its
    // twins.
    int step = 0;
    for (const auto& entry : steps) {
        EXPECT_EQ(window_->handleEvent(entry.event), entry.expected) << "step " << step;
        ++step;
    }
    // SDL_QUIT is an event type of its own and not a window event, so it takes another way into
    // the handler, yet has to give the same answer as the window's close button.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(window_->handleEvent(quit), WindowEvent::CloseRequested);
}

TEST_F(DesktopWindowTest, TypedTextGoesToTheFocusedEditBox) {
    engine::Scene* scene = engine::Scene::create();
    engine::EditBox* box = engine::EditBox::create({300, 60});
    // The limit counts letters, not bytes. The text typed below has 5 letters in 11 UTF-8 bytes;
    // keeping 4 letters leaves 10 bytes and never splits a kana.
    box->setMaxLength(4);
    scene->addChild(box);
    harness_.runScene(scene);
    box->beginEditing();
    // SDL's text input follows the edit box through this call, so it is made again after editing
    // ends, before the state is checked a second time.
    window_->syncTextInput();
    EXPECT_TRUE(SDL_IsTextInputActive());

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "さくらab", sizeof(text.text.text)); // committed IME text, cut to 4 letters
    window_->handleEvent(text);
    EXPECT_EQ(box->getText(), "さくらa");
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // Backspace and Return reach the program as key presses, not as SDL_TEXTINPUT, so the handler
    // has to turn them into edits of the focused box itself.
    key.key.keysym.sym = SDLK_BACKSPACE;
    window_->handleEvent(key);
    EXPECT_EQ(box->getText(), "さくら");
    key.key.keysym.sym = SDLK_RETURN;
    window_->handleEvent(key);
    EXPECT_FALSE(box->isEditing());
    window_->syncTextInput();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(DesktopWindowTest, KeysBecomeKeyCommandsWhileNoEditBoxTakesThem) {
    harness_.runScene(engine::Scene::create());
    // A nonzero repeat marks a key-down that the system generates while a key is held; the default
    // of 0 is a fresh press.
    auto key = [this](Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = sym;
        event.key.repeat = repeat;
        window_->handleEvent(event);
    };
    key(SDL_KEYDOWN, SDLK_SPACE);
    key(SDL_KEYDOWN, SDLK_SPACE, 1); // a held key is one press
    key(SDL_KEYUP, SDLK_SPACE);
    key(SDL_KEYDOWN, SDLK_RETURN);
    // Control is the one key here whose release matters too: it posts a command on the way down
    // and another on the way up, with the held repeat adding nothing. The releases of Space and
    // Escape post nothing.
    key(SDL_KEYDOWN, SDLK_LCTRL);
    key(SDL_KEYDOWN, SDLK_LCTRL, 1);
    key(SDL_KEYUP, SDLK_LCTRL);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYUP, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_BACKSPACE); // not a way back: it would leave a screen where a box lost its focus
    key(SDL_KEYDOWN, SDLK_AC_BACK);
    key(SDL_KEYDOWN, SDLK_AC_BACK, 1);
    // The mouse's side Back button: one command per press, none for its release.
    SDL_Event back = mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    // Replaces the left button that the helper filled in. The same event is then sent again as the
    // release.
    back.button.button = SDL_BUTTON_X1;
    window_->handleEvent(back);
    back.type = SDL_MOUSEBUTTONUP;
    window_->handleEvent(back);
    const std::string goBack(engine::key_commands::kBack);
    // In order: Space and Return each advance, Control gives pressed then released, and Escape,
    // the Back key and the mouse's side button each go back once. Backspace, the repeats and the
    // other releases leave no entry, so an extra command anywhere breaks the comparison.
    const std::vector<std::string> expected{std::string(engine::key_commands::kAdvance),
                                            std::string(engine::key_commands::kAdvance),
                                            std::string(engine::key_commands::kSkipPressed),
                                            std::string(engine::key_commands::kSkipReleased),
                                            goBack,
                                            goBack,
                                            goBack};
    EXPECT_EQ(harness_.getPosted(), expected);

    // Digit keys name a choice, top row or keypad, once per press.
    std::vector<int> chosen;
    // The event carries the chosen number as a pointer to an int in userData, so the listener
    // copies the value out while the event is being delivered.
    const engine::ListenerId chooser = engine::EventDispatcher::getInstance().addCustomEventListener(
        std::string(engine::key_commands::kChoose),
        [&chosen](const engine::CustomEvent& event) { chosen.push_back(*static_cast<const int*>(event.userData)); });
    key(SDL_KEYDOWN, SDLK_1);
    key(SDL_KEYDOWN, SDLK_1, 1);
    key(SDL_KEYUP, SDLK_1);
    key(SDL_KEYDOWN, SDLK_9);
    key(SDL_KEYDOWN, SDLK_KP_3);
    // Neither 0 nor a letter is a choice. Together with the ignored repeat and release of 1, that
    // leaves exactly 1, 9 and 3.
    key(SDL_KEYDOWN, SDLK_0);
    key(SDL_KEYDOWN, SDLK_a);
    // The dispatcher is shared by the whole process and the listener refers to the local vector,
    // so it must be gone before this test returns.
    engine::EventDispatcher::getInstance().removeEventListener(chooser);
    EXPECT_EQ(chosen, (std::vector<int>{1, 9, 3}));

    // While a box is edited, Return confirms it and posts nothing.
    engine::EditBox* box = engine::EditBox::create({300, 60});
    harness_.getRunningScene()->addChild(box);
    box->beginEditing();
    // Empties the record of the commands checked above, so the final check speaks for this Return
    // alone.
    harness_.clearPosted();
    key(SDL_KEYDOWN, SDLK_RETURN);
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(harness_.getPosted().empty());
}

TEST_F(DesktopWindowTest, TheDrawingSurfaceIsAskedForBeforeTheWindowExists) {
    // Closes the fixture's window first. A plain assignment would open the new window while the
    // old one was still alive, since the right-hand side is evaluated before the old value is
    // dropped.
    window_.reset();
    // The game's surface: 16-bit colour, no alpha, a stencil SDL would not give by default.
    window_ = desktop::DesktopWindow::open("test", {750, 1334}, engine::SurfaceAttributes{5, 6, 5, 0, 16, 8});
    ASSERT_TRUE(window_);
    // A GL context made now shows what SDL was told before the window was made.
    SDL_Window* probe = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(probe, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(probe);
    // SDL reads the sizes below from the current context, and creating a context makes it current.
    // Without one the queries could not report what was really granted.
    ASSERT_NE(context, nullptr) << SDL_GetError();
    int stencil = 0, depth = 0, red = 0, green = 0;
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(probe);
    // Requested sizes are minimums: a driver may answer a 16-bit depth request with 24 bits, or 5
    // bits of red with 8. Hence at least, not equal.
    EXPECT_GE(stencil, 8);
    EXPECT_GE(depth, 16);
    EXPECT_GE(red, 5);
    EXPECT_GE(green, 6);
}

TEST_F(DesktopWindowTest, AJapanesePlayerComposesANameInTheIme) {
    engine::Scene* scene = engine::Scene::create();
    engine::EditBox* box = engine::EditBox::create({300, 60});
    scene->addChild(box);
    harness_.runScene(scene);
    box->beginEditing();
    window_->syncTextInput();

    // Typing "sakura": the IME shows kana as they come, then the player picks the kanji.
    for (const char* composing : {"s", "さ", "さk", "さく", "さくr", "さくら", "桜"}) {
        SDL_Event edit{};
        edit.type = SDL_TEXTEDITING;
        SDL_strlcpy(edit.edit.text, composing, sizeof(edit.edit.text));
        edit.edit.length = static_cast<Sint32>(engine::utf8::length(composing));
        window_->handleEvent(edit);
        // While composing, the box keeps the unfinished text apart from its own text but shows it
        // in the label, underlined. Each event replaces the previous composition, so さk becomes さく
        // and does not pile up behind it.
        EXPECT_EQ(box->getComposition(), composing);
        EXPECT_EQ(box->getLabel()->getString(), composing);
        EXPECT_TRUE(box->getCompositionUnderline()->isVisible());
    }
    // Seven composition events have arrived, yet nothing has been committed.
    EXPECT_EQ(box->getText(), "");
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // With a composition open this Return must not confirm the box. The check after the commit
    // that it is still being edited is what proves it, since the same key ended the editing in the
    // plain typing test.
    key.key.keysym.sym = SDLK_RETURN; // chooses the candidate: for the IME, not the box
    window_->handleEvent(key);
    SDL_Event commit{};
    commit.type = SDL_TEXTINPUT;
    SDL_strlcpy(commit.text.text, "桜", sizeof(commit.text.text));
    // The commit adds the text and ends the composition in one step, so the composition empties
    // and the underline disappears without a further editing event.
    window_->handleEvent(commit);
    EXPECT_EQ(box->getText(), "桜");
    EXPECT_EQ(box->getComposition(), "");
    EXPECT_FALSE(box->getCompositionUnderline()->isVisible());
    EXPECT_TRUE(box->isEditing());

    // A composition longer than SDL_TEXTEDITING holds arrives whole, in memory the handler frees.
    const std::string longName = "たなかはなこさん";
    SDL_Event longEdit{};
    longEdit.type = SDL_TEXTEDITING_EXT;
    // The copy has to come from SDL's allocator because the handler releases it. The string's own
    // buffer must not be passed here, and the test must not free the copy afterwards.
    longEdit.editExt.text = SDL_strdup(longName.c_str());
    window_->handleEvent(longEdit);
    EXPECT_EQ(box->getComposition(), longName);
    // The label shows committed text first and the open composition behind it.
    EXPECT_EQ(box->getLabel()->getString(), "桜" + longName);
}

/// Records what the loop asks of the application; its launch sets a design size of its own.
class RecordingApplication : public engine::ApplicationDelegate {
public:
    // Differs from the 750 x 1334 used elsewhere, so a window of this size can only come from what
    // the launch set.
    static constexpr engine::Size kDesign{400, 300};

    engine::SurfaceAttributes getSurfaceAttributes() const override {
        calls.push_back("surface");
        return {};
    }
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        engine::Director::getInstance().setDesignResolutionSize(kDesign);
        engine::Director::getInstance().runWithScene(engine::Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }

    // Mutable because getSurfaceAttributes is const and still has to record its call.
    mutable std::vector<std::string> calls;
};

TEST(DesktopLoop, TheWindowIsMadeAfterTheLaunchAtTheDesignSizeTheGameSet) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (scripts/test.sh runs the suite under Xvfb)";
    testing_support::TemporaryFolder folder;
    desktop::DesktopOptions options;
    options.frames = 2;
    options.renderer = engine::RendererChoice::Software;
    options.dataDirectory = folder.path();
    options.screenshotPath = folder.path() + "shot.png";
    RecordingApplication application;
    desktop::DesktopLoop loop(options);
    EXPECT_EQ(loop.run(application), 0);
    // The surface is asked for before the launch, and the run ends by sending the application to
    // the background, the moment at which a game saves. No foreground call precedes or follows it.
    EXPECT_EQ(application.calls, (std::vector<std::string>{"surface", "launch", "background"}));
    ASSERT_NE(loop.getWindow(), nullptr);
    int width = 0, height = 0;
    SDL_GetWindowSize(loop.getWindow()->getSdlWindow(), &width, &height);
    // 400 x 300 fits the virtual screen at one pixel per point.
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    const engine::Image shot = engine::Image::load(folder.path() + "shot.png");
    EXPECT_EQ(shot.getWidth(), 400);
    EXPECT_EQ(shot.getHeight(), 300);
    // The Director is one instance for the whole process, so the design size set by the launch
    // would otherwise carry over into later tests.
    engine::Director::getInstance().setDesignResolutionSize({750, 1334});
}

/// A headless run of `frames` frames keeping its data and its last picture ("shot.png") in `folder`.
desktop::DesktopOptions headlessRun(const testing_support::TemporaryFolder& folder, int frames) {
    desktop::DesktopOptions options;
    options.headless = true;
    options.frames = frames;
    options.dataDirectory = folder.path();
    options.screenshotPath = folder.path() + "shot.png";
    return options;
}

TEST(DesktopLoop, AHeadlessRunLaunchesStepsAndSavesBeforeItEnds) {
    testing_support::TemporaryFolder folder;
    const desktop::DesktopOptions options = headlessRun(folder, 5);
    RecordingApplication application;
    {
        // The loop is destroyed before the calls are compared, so the list also shows that tearing
        // it down tells the application nothing more.
        desktop::DesktopLoop loop(options);
        EXPECT_EQ(loop.run(application), 0);
        EXPECT_EQ(loop.getFrameCount(), 5);
        EXPECT_EQ(engine::Director::getInstance().getTotalFrames(), 5u);
    }
    EXPECT_EQ(application.calls, (std::vector<std::string>{"surface", "launch", "background"}));
    EXPECT_FALSE(engine::Image::load(folder.path() + "shot.png").isEmpty());
}

/// A still screen that turns from grey to green once, a few frames after the start.
class OneChangeApplication : public engine::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        engine::Director::getInstance().setDesignResolutionSize({750, 1334});
        engine::Scene* scene = engine::Scene::create();
        engine::Node* panel = engine::Node::create();
        panel->setContentSize({750, 1334});
        panel->setFillColor({128, 128, 128, 255});
        // The change must fall within the 30 frames of the run. At 60 frames a second, 0.1 s is
        // about six frames, leaving still frames both before and after it.
        panel->scheduleOnce([panel](float) { panel->setFillColor({0, 160, 0, 255}); }, 0.1f, "turn green");
        scene->addChild(panel);
        engine::Director::getInstance().runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(DesktopLoop, OnlyFramesWhosePictureChangedAreDrawnAndTheLastPictureIsTheNewOne) {
    testing_support::TemporaryFolder folder;
    OneChangeApplication application;
    desktop::DesktopLoop loop(headlessRun(folder, 30));
    EXPECT_EQ(loop.run(application), 0);
    EXPECT_EQ(loop.getFrameCount(), 30);
    // All 30 frames are stepped, but the 28 whose picture equals the one before are not presented.
    EXPECT_EQ(loop.getPresentedFrameCount(), 2) << "the first picture and the green one";
    const engine::Image shot = engine::Image::load(folder.path() + "shot.png");
    ASSERT_FALSE(shot.isEmpty());
    // The middle of the 750 x 1334 picture. Green here means the saved picture is the one after
    // the change, although many undrawn frames followed it.
    EXPECT_EQ(shot.getPixel(375, 667), (engine::Color4B{0, 160, 0, 255}));
}

TEST(WindowPresent, APartlyRedrawnFrameReachesTheWindowWhole) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (scripts/test.sh runs the suite under Xvfb)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    // One window pixel per canvas pixel: the size at which only the changed area is sent.
    SDL_Window* window = SDL_CreateWindow("present", 0, 0, 300, 200, 0);
    ASSERT_NE(window, nullptr);
    {
        // The device and renderer live in this inner scope so that they are gone before the window
        // they draw to is destroyed.
        auto device = engine::RenderDevice::createForWindow(window, engine::RendererChoice::Software, 300, 200);
        ASSERT_NE(device, nullptr);
        engine::SceneRenderer renderer(*device);
        // Nodes are created autoreleased, so the reference keeps the root alive for the whole
        // scope. The block needs none of its own, since the root holds it as a child.
        const engine::RefPtr<engine::Node> root(engine::Node::create());
        root->setContentSize({300, 200});
        root->setFillColor({90, 90, 90, 255});
        engine::Node* block = engine::Node::create();
        block->setContentSize({40, 40});
        block->setFillColor({250, 200, 0, 255});
        root->addChild(block);
        for (int frame = 0; frame < 5; ++frame) {
            // The block stands at x = 20, 70, 120, 170 and 220. It is 40 wide, so no place
            // overlaps the last one, and each frame must repaint both the spot left behind and the
            // new one. A forgotten spot would stay yellow in the window.
            block->setPosition(static_cast<float>(20 + frame * 50), 60);
            ASSERT_TRUE(renderer.drawFrame(root.get()));
        }
        const engine::Image canvas = device->readCanvas();
        // The window's surface has whatever pixel format the system chose, so it is converted to a
        // known one. The converted copy belongs to the test and is freed; the window's own surface
        // is not.
        SDL_Surface* shown = SDL_ConvertSurfaceFormat(SDL_GetWindowSurface(window), SDL_PIXELFORMAT_ARGB8888, 0);
        ASSERT_NE(shown, nullptr);
        // Mismatches are counted and reported once, since checking each of the 60,000 pixels
        // separately could flood the output.
        int unlike = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                const auto* row = static_cast<const Uint32*>(shown->pixels) + y * (shown->pitch / 4);
                // Alpha is forced to full on both sides, so only colour is compared. The block's
                // 250, 200, 0 becomes 0xfffac800.
                const Uint32 pixel = row[x] | 0xff000000u;
                const engine::Color4B expected = canvas.getPixel(x, y);
                const Uint32 wanted = 0xff000000u | Uint32{expected.r} << 16 | Uint32{expected.g} << 8 | expected.b;
                if (pixel != wanted) ++unlike;
            }
        }
        SDL_FreeSurface(shown);
        EXPECT_EQ(unlike, 0) << "the window shows what the canvas holds";
    }
    // The nodes were made autoreleased, as between frames.
    engine::AutoreleasePool::getInstance().drain();
    SDL_DestroyWindow(window);
}

TEST(WindowPresent, AWindowOfAnotherShapeShowsThePictureUnstretchedBetweenBars) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (scripts/test.sh runs the suite under Xvfb)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    // A 300 x 200 canvas: a round dot in the middle of a grey field.
    SDL_Window* window = SDL_CreateWindow("letterbox", 0, 0, 300, 200, SDL_WINDOW_RESIZABLE);
    ASSERT_NE(window, nullptr);
    // The picture is the largest 3:2 rectangle that fits, centred. For 600 x 200 the scale is
    // min(600 / 300, 200 / 200) = 1, so it stays 300 wide and starts at (600 - 300) / 2 = 150. For
    // 450 x 300 both ratios are 1.5 and it fills the window.
    const struct {
        int width;
        int height;
        SDL_Rect picture;
    } cases[] = {
        {600, 200, {150, 0, 300, 200}}, // wide: bars left and right
        {300, 400, {0, 100, 300, 200}}, // tall: bars above and below
        {450, 300, {0, 0, 450, 300}},   // the design's shape, larger: no bars
    };
    {
        auto device = engine::RenderDevice::createForWindow(window, engine::RendererChoice::Software, 300, 200);
        ASSERT_NE(device, nullptr);
        engine::SceneRenderer renderer(*device);
        const engine::RefPtr<engine::Node> root(engine::Node::create());
        root->setContentSize({300, 200});
        root->setFillColor({90, 90, 90, 255});
        engine::Node* dot = engine::Node::create();
        dot->setContentSize({100, 100});
        dot->setPosition(100, 50);
        dot->setFillColor({250, 200, 0, 255});
        // A radius of half the 100-point side turns the square into a circle.
        dot->setFillCornerRadius(50);
        root->addChild(dot);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
            SDL_SetWindowSize(window, c.width, c.height);
            // The renderer takes the new size from the window system's answer.
            SDL_PumpEvents();
            // The scene itself is the same in every case, and an unchanged picture is not drawn
            // again, so the redraw at the new size has to be forced.
            renderer.invalidate();
            ASSERT_TRUE(renderer.drawFrame(root.get()));
            SDL_Surface* shown = SDL_ConvertSurfaceFormat(SDL_GetWindowSurface(window), SDL_PIXELFORMAT_ARGB8888, 0);
            ASSERT_NE(shown, nullptr);
            // Fatal on purpose: the pixel reads below use coordinates of the new size and would
            // leave the surface if it still had the old one.
            ASSERT_EQ(shown->w, c.width);
            auto pixel = [shown](int x, int y) {
                return (static_cast<const Uint32*>(shown->pixels)[y * (shown->pitch / 4) + x]) & 0xffffffu;
            };
            const SDL_Rect& p = c.picture;
            if (p.x > 0) {
                EXPECT_EQ(pixel(p.x / 2, c.height / 2), 0u) << "a black bar on the left";
            }
            if (p.y > 0) {
                EXPECT_EQ(pixel(c.width / 2, p.y / 2), 0u) << "a black bar at the top";
            }
            // Two pixels in from the corner, clear of any blending at the edge. 0x5a is the
            // field's grey level, 90.
            EXPECT_EQ(pixel(p.x + 2, p.y + 2), 0x5a5a5au) << "the field starts where the picture does";
            // The dot is as wide as it is tall: count its pixels across and down through its centre.
            const int centreX = p.x + p.w / 2;
            const int centreY = p.y + p.h / 2;
            int across = 0;
            int down = 0;
            for (int x = p.x; x < p.x + p.w; ++x)
                across += pixel(x, centreY) == 0xfac800u;
            for (int y = p.y; y < p.y + p.h; ++y)
                down += pixel(centreX, y) == 0xfac800u;
            // Without this, a dot that was never drawn would count 0 both ways and pass as round.
            EXPECT_GT(across, 0);
            // Only pixels of the exact fill colour are counted, and blended edge pixels are not,
            // so the two counts may differ slightly.
            EXPECT_NEAR(across, down, 2) << "round stays round";
            SDL_FreeSurface(shown);
        }
    }
    engine::AutoreleasePool::getInstance().drain();
    SDL_DestroyWindow(window);
}

/// Whether the machine shows programs a GPU (a DRM render node).
bool hasGpuDevice() {
    // Taking the error code keeps a missing /dev/dri from throwing: the iteration is then empty
    // and the answer is no GPU.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
}

/// Whether the process has a library whose file name holds `part` mapped.
bool hasLoaded(const std::string& part) {
    // Linux lists here every file mapped into the process, so the answer covers libraries loaded
    // by any part of it. If the list can't be opened, the loop doesn't run and the result is
    // false.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        // Searching from the last slash matches the file name and not its folders. Lines without a
        // slash are memory with no file behind it and are passed over.
        const std::size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.find(part, slash) != std::string::npos) return true;
    }
    return false;
}

TEST_F(DesktopWindowTest, TheAutomaticRendererOfAMachineWithoutAGpuLoadsNoOpenGL) {
    if (hasGpuDevice()) GTEST_SKIP() << "this machine has a GPU: the automatic choice may use it";
    auto device = window_->createRenderDevice(engine::RendererChoice::Automatic);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getKind(), engine::RendererKind::Software);
    // These are parts of names, so libGL also catches libGLX, and _dri.so catches any driver whose
    // file name ends that way.
    for (const char* library : {"libGL", "libEGL", "libLLVM", "libgallium", "_dri.so"})
        EXPECT_FALSE(hasLoaded(library)) << library;
}

} // namespace
