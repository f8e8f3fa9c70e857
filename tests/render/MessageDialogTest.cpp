// The game's message boxes are its own dialogs: drawn over the running scene
// in the game's look (so they show headless and in screenshots), answered by
// a tap on a button or by the desktop's keys (Return: the default button,
// Escape: the cancel button), and the keys never reach the screen beneath.
// The keys go through a real window, so these cases need a display (Xvfb).

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "desktop/DesktopWindow.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/Button.h"
#include "engine/ui/DialogLayer.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/app/MessageDialogs.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/SceneHarness.h"

namespace {

/// Long enough for a dialog's "In" or "Out" to have played.
constexpr float kAnimationSeconds = 0.5f;

// The three taps come first because act() uses their values 0, 1 and 2 as button indices. An
// action added before them would shift the taps to the wrong buttons.
enum class Act { TapFirst, TapSecond, TapThird, Return, Space, Escape, MouseBack };

class MessageDialogTest : public testing::Test {
protected:
    // The running scene starts empty, so whatever a test later counts or sees in it was put there
    // by the test or by a dialog.
    void SetUp() override {
        installMessageDialogs();
        harness_.runScene(engine::Scene::create());
    }
    // The backend is set through a static call and would outlive this fixture, so an empty one
    // replaces it after each test.
    void TearDown() override { engine::MessageBox::setBackend({}); }

    /// Asks with `buttons` (default `defaultButton`, cancel `cancelButton`) and lets the dialog come in.
    void ask(std::vector<std::string> buttons, std::size_t defaultButton = 0, std::size_t cancelButton = 0) {
        // The callback appends instead of overwriting, so a dialog that answered twice would leave
        // two entries in answers_ and fail the comparison.
        engine::MessageBox::ask({"The download failed.", "Error", std::move(buttons), defaultButton, cancelButton,
                                 [this](std::size_t button) { answers_.push_back(button); }});
        harness_.stepSeconds(kAnimationSeconds);
    }

    // Null when no dialog is up. text() and act()'s taps dereference the result unchecked, so a
    // test asserts that a dialog is there before it relies on them.
    static engine::DialogLayer* dialog() { return engine::DialogLayer::getTopmost(); }

    // A label that is not found gives a text no case expects, so a wrong path fails as a readable
    // mismatch rather than a null dereference.
    std::string text(std::string_view path) const {
        auto* label = engine::find<engine::Text>(dialog()->getMainView(), path);
        return label ? label->getString() : "(missing)";
    }

    // Hands the event straight to the window's handler instead of SDL's queue, so the key has
    // taken effect when this returns and no event loop has to run.
    void key(desktop::DesktopWindow& window, SDL_Keycode sym) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        window.handleEvent(event);
    }

    // Only the keys and the mouse's back button use `window`; the taps go through the harness and
    // would work with a null one.
    void act(Act action, desktop::DesktopWindow* window) {
        switch (action) {
        case Act::TapFirst:
        case Act::TapSecond:
        case Act::TapThird:
            // TapThird has the value 2, so it taps the centre of getButton(2), the third button.
            harness_.tapAt(
                testing_support::SceneHarness::centreOf(*dialog()->getButton(static_cast<std::size_t>(action))));
            break;
        case Act::Return:
            key(*window, SDLK_RETURN);
            break;
        case Act::Space:
            key(*window, SDLK_SPACE);
            break;
        case Act::Escape:
            key(*window, SDLK_ESCAPE);
            break;
        // The mouse's back button is expected to act like Escape: the table below wants the cancel
        // button's index for both.
        case Act::MouseBack: {
            SDL_Event back{};
            back.type = SDL_MOUSEBUTTONDOWN;
            back.button.button = SDL_BUTTON_X1;
            window->handleEvent(back);
            break;
        }
        }
    }

    // First: the content's search paths for the dialog's layout, and a canvas to draw it on.
    render_testing::RenderFixture render_;
    testing_support::SceneHarness harness_;
    std::vector<std::size_t> answers_;
};

TEST_F(MessageDialogTest, AMessageBoxShowsItsTitleMessageAndOkOverTheScene) {
    // The edit box is editing before the message comes up, so that there is a keyboard focus for
    // the dialog to take away.
    engine::EditBox* box = engine::EditBox::create({300, 60});
    harness_.getRunningScene()->addChild(box);
    box->beginEditing();
    engine::MessageBox::show("Please enter your name.", "Your name");
    harness_.stepSeconds(kAnimationSeconds);
    ASSERT_NE(dialog(), nullptr) << "no dialog came up";
    EXPECT_FALSE(box->isEditing()) << "the dialog takes the keyboard";
    EXPECT_EQ(dialog()->getParent(), harness_.getRunningScene());
    EXPECT_EQ(text("Panel/TitleLabel"), "Your name");
    EXPECT_EQ(text("Panel/MessageLabel"), "Please enter your name.");
    EXPECT_EQ(text("Panel/Buttons1/Btn1/Label"), "OK");
    // The layout has a row of buttons for each count, named by that count; with a single button
    // the row for two has to stay hidden.
    EXPECT_FALSE(dialog()->getMainView()->findNode("Panel/Buttons2")->isVisible());

    harness_.tapAt(testing_support::SceneHarness::centreOf(*dialog()->getButton(0)));
    harness_.stepSeconds(kAnimationSeconds);
    EXPECT_EQ(dialog(), nullptr);
    // The one child left is the edit box added above.
    EXPECT_EQ(harness_.getRunningScene()->getChildrenCount(), 1u) << "the dialog left the scene";
}

TEST_F(MessageDialogTest, TheDialogIsPartOfThePicture) {
    // Taken before the dialog is asked for, so a difference at the same pixel can only come from
    // the dialog.
    const engine::Image before = render_.drawFrame();
    ask({"Try again"});
    const engine::Image shown = render_.drawFrame();
    // The title strip at the top of the panel (pixels from the top) is the kit's pink.
    const engine::Color4B strip = shown.getPixel(120, 430);
    EXPECT_NE(strip, before.getPixel(120, 430));
    EXPECT_GT(strip.r, 200);
    EXPECT_LT(strip.g, 160);
}

TEST_F(MessageDialogTest, ButtonsAndKeysAnswerWithTheirButton) {
    // Opening a window needs a display, so without one the case is skipped rather than failed.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (scripts/test.sh runs the suite under Xvfb)";
    auto window = desktop::DesktopWindow::open("test", {750, 1334});
    ASSERT_TRUE(window);
    const std::vector<std::string> share{"Posted", "Cancelled", "Failed"};
    const struct {
        std::vector<std::string> buttons;
        Act action;
        std::size_t answer;
    } cases[] = {
        {share, Act::TapFirst, 0},  {share, Act::TapSecond, 1},      {share, Act::TapThird, 2},
        {share, Act::Return, 0},    {share, Act::Space, 0},          {share, Act::Escape, 1},
        {share, Act::MouseBack, 1}, {{"Try again"}, Act::Escape, 0}, {{"Save", "Back"}, Act::TapSecond, 1},
    };
    // All cases share one fixture and one window, so each has to start with no answers and end
    // with its dialog gone.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttons.size() << " buttons, action " << static_cast<int>(c.action));
        answers_.clear();
        // The cancel button is the second one where there is one, otherwise the only one. Escape
        // therefore answers 1 for the three share buttons and 0 for "Try again".
        ask(c.buttons, 0, c.buttons.size() > 1 ? 1 : 0);
        ASSERT_NE(dialog(), nullptr);
        for (std::size_t index = 0; index < c.buttons.size(); ++index) {
            // For three buttons and index 1 this gives "Panel/Buttons3/Btn2/Label": the row is
            // named by the count, the buttons from 1.
            const std::string path =
                "Panel/Buttons" + std::to_string(c.buttons.size()) + "/Btn" + std::to_string(index + 1) + "/Label";
            EXPECT_EQ(text(path), c.buttons[index]);
        }
        // Cleared just before the action, so that anything posted afterwards came from the action
        // or from the dialog's leaving.
        harness_.clearPosted();
        act(c.action, window.get());
        // A second press while the dialog leaves answers nothing more.
        if (dialog()) dialog()->pressDefault();
        // The dialog stays up while its "Out" plays, so the time has to pass before it can be
        // expected gone.
        harness_.stepSeconds(kAnimationSeconds);
        EXPECT_EQ(answers_, (std::vector<std::size_t>{c.answer}));
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_TRUE(harness_.getPosted().empty()) << "a key reached the screen under the dialog";
    }
    // With the dialog gone the keys are the screen's again.
    key(*window, SDLK_RETURN);
    // This also gives the emptiness check in the loop its meaning: the same key does post a
    // command once no dialog takes it.
    EXPECT_TRUE(harness_.wasPosted(engine::key_commands::kAdvance));
}

TEST_F(MessageDialogTest, KeysGoToTheNewestDialogAndAnAnswerMayAskAgain) {
    ask({"OK"});
    engine::DialogLayer* first = dialog();
    // The second dialog's answers are offset by 10 to tell them from the first's. Cancel is button
    // 1, so it records 11 and then opens the third box from inside the callback. That box records
    // nothing, and the first dialog finally adds 0, giving {11, 0}.
    engine::MessageBox::ask({"Second", "Two", {"Yes", "No"}, 0, 1, [this](std::size_t button) {
                                 answers_.push_back(10 + button);
                                 engine::MessageBox::show("Third", "Three");
                             }});
    harness_.stepSeconds(kAnimationSeconds);
    ASSERT_NE(dialog(), first);
    dialog()->pressCancel();
    harness_.stepSeconds(kAnimationSeconds);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(text("Panel/TitleLabel"), "Three");
    dialog()->pressDefault();
    harness_.stepSeconds(kAnimationSeconds);
    // The first dialog was never answered, so it becomes the topmost again once the two above it
    // have gone.
    EXPECT_EQ(dialog(), first) << "the oldest dialog is still up";
    dialog()->pressDefault();
    harness_.stepSeconds(kAnimationSeconds);
    EXPECT_EQ(answers_, (std::vector<std::size_t>{11, 0}));
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(MessageDialogTest, AnObserversRunSeesEveryBoxShowsNoneAndAnswersNothing) {
    std::vector<std::string> seen;
    engine::MessageBox::setPresenter(
        [&seen](const std::string& message, const std::string&) { seen.push_back(message); });
    ask({"Try again"});
    // The presenter holds a reference to the local `seen`, so it has to be removed before this
    // test returns.
    engine::MessageBox::setPresenter({});
    EXPECT_EQ(seen, (std::vector<std::string>{"The download failed."}));
    EXPECT_TRUE(answers_.empty()) << "a scripted run must not retry a failed download on its own";
    EXPECT_EQ(dialog(), nullptr);
}

} // namespace
