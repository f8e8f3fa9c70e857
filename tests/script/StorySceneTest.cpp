// The presentation kit and the story scene, played headless on real layouts.

#include <gtest/gtest.h>

#include "engine/platform/KeyValueStore.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextGlyph.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/LanguageManager.h"
#include "game/script/PresentationKit.h"
#include "game/script/StoryScene.h"
#include "game/state/StateConfig.h"
#include "tests/script/ScriptLines.h"
#include "tests/script/ScriptTestFixture.h"

using script_lines::story;
using script_lines::StoryLine;

namespace {

// The path under which play() writes each script, and also the key that the choice history and the
// list of finished stories use for it.
constexpr const char* kFile = "data/story/test.csv";
constexpr const char* kFigure = "node/chara/chara01.csb";

// Builds the three-piece figure value of a script line, layout@body@head. The cases vary only the
// head, since that is what drives the blink.
std::string figure(const std::string& head) {
    return std::string(kFigure) + "@images/character/chara01/body.png@" + head;
}

} // namespace

// Plays small handwritten scripts through the real story scene. Most cases start past the opening,
// and those that need it set the flow and tutorial numbers back themselves.
class StorySceneTest : public ScriptSceneTest {
protected:
    void SetUp() override {
        ScriptSceneTest::SetUp();
        data().setTutorialNum(0);
        // Past the first chapter: no opening.
        data().setNextFlow(1);
        data().setCurrentFlow(1);
    }

    // Returns the scene that is running after the extra frame. In a case that plays several
    // scripts, pointers taken from an earlier play must not be used again.
    StoryScene* play(const std::string& script, const std::string& mode = "FILE") {
        writeContent(kFile, script);
        harness->runScene(StoryScene::createScene(mode, kFile));
        // A scene change still pending from a previous play takes one more frame.
        harness->stepFrames(1);
        return scene();
    }
    StoryScene* scene() const { return top<StoryScene>(); }
    engine::Text* description() const { return scene()->getKit().getDescriptionLabel(); }
    engine::Node* view() const { return scene()->getMainView(); }
    /// Completes the reveal of the current line if it runs, then advances.
    void next() {
        if (scene() && scene()->getKit().isTyping()) tapScreen();
        tapScreen();
    }
    // Three seconds at a twentieth of a second per letter is enough for about 60 letters, far more
    // than the short lines that use this.
    void finishReveal() { stepSeconds(3); }
};

// The order of the words searched decides, not their place in the file name: "shy_anger" gives
// anger and "sad_question" gives question. Only the spelling "surprized" is matched, so "surprise"
// falls back to "stay", as do an unknown word and an empty name.
TEST(MabatakiLabel, FirstWordOfTheFixedOrderNamesTheBlink) {
    const struct {
        const char* head;
        const char* blink;
    } cases[] = {
        {"images/chara/01/head_surprized.png", "surprise"},
        {"images/chara/01/head_shy_anger.png", "anger"},
        {"images/chara/01/head_sad_question.png", "question"},
        {"images/chara/01/head_normal.png", "normal"},
        {"images/chara/01/head_shy.png", "shy"},
        {"images/chara/01/head_sad.png", "sad"},
        {"images/chara/01/head_smile.png", "stay"},
        {"images/chara/01/head_surprise.png", "stay"},
        {"", "stay"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresentationKit::mabatakiLabel(c.head), c.blink) << c.head;
}

// Leading, trailing and doubled separators yield no pieces, so the number of pieces can be smaller
// than the number of separators suggests, and an empty text yields none at all.
TEST(ScriptSplit, DropsEmptyPieces) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(PresentationKit::split("a@b@c", '@'), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(PresentationKit::split("@@a@@", '@'), (Pieces{"a"}));
    EXPECT_EQ(PresentationKit::split("select:3", ':'), (Pieces{"select", "3"}));
    EXPECT_EQ(PresentationKit::split("", '@'), Pieces{});
    EXPECT_EQ(PresentationKit::split("a@@", '@'), Pieces{"a"});
}

// The blink comes 4 s after a head appears. The waits are chosen around that figure so that a
// timer restarted too often and one not restarted at all both fail.
TEST_F(StorySceneTest, SameHeadKeepsTheBlinkTimerAndANewHeadRestartsIt) {
    play(story({.id = 1, .text = "a", .chara = figure("head_normal.png")}) +
         story({.id = 2, .text = "b", .chara = figure("head_normal.png")}) +
         story({.id = 3, .text = "c", .chara = figure("head_shy.png")}));
    engine::Timeline* blink = scene()->getKit().getFigureTimeline();
    ASSERT_NE(blink, nullptr);
    stepSeconds(3);
    next(); // line 2, same head: the timer started with line 1 goes on
    stepSeconds(1.2f);
    EXPECT_EQ(blink->getCurrentAnimationName(), "normal");

    next(); // line 3, new head: the next blink comes 4 s later
    const std::uint64_t changed = engine::Director::getInstance().getTotalFrames();
    stepSeconds(3.9f);
    EXPECT_EQ(blink->getCurrentAnimationName(), "normal");
    stepSeconds(0.2f);
    EXPECT_EQ(blink->getCurrentAnimationName(), "shy");
    EXPECT_GT(engine::Director::getInstance().getTotalFrames(), changed);
    EXPECT_EQ(scene()->getKit().getCurrentHead(), "head_shy.png");
}

TEST_F(StorySceneTest, TwoPieceFigureKeepsTheHeadAndALeavingFigureFadesOut) {
    play(story({.id = 1, .text = "a", .chara = figure("head_sad.png")}) +
         story({.id = 2, .text = "b", .chara = std::string(kFigure) + "@images/character/chara01/head_blink.png"}) +
         story({.id = 3, .text = "c"}));
    engine::Node* figureNode = scene()->getKit().getFigure();
    ASSERT_NE(figureNode, nullptr);
    next();
    EXPECT_EQ(scene()->getKit().getFigure(), figureNode);
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(figureNode->getChildByName("body"))->getTextureFile(),
              "images/character/chara01/head_blink.png");
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(figureNode->getChildByName("head"))->getTextureFile(), "head_sad.png");
    EXPECT_EQ(scene()->getKit().getCurrentHead(), "head_sad.png");

    next(); // no figure: fades out over 0.2 s, then is gone
    // The kit lets go of the figure at once, while its node remains under the parent until the
    // fade is over. That is why the parent still counts one child here and none after 0.3 s.
    EXPECT_EQ(scene()->getKit().getFigure(), nullptr);
    engine::Node* parent = view()->getChildByName("CharaParentNode");
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    stepSeconds(0.3f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(StorySceneTest, BlackThenPictureThenEmptyKeepsThePicture) {
    play(story({.id = 1, .text = "a", .background = "black"}) +
         story({.id = 2, .text = "b", .background = "images/bg/bg_room.png"}) + story({.id = 3, .text = "c"}));
    engine::Node* black = view()->getChildByName("Black");
    auto* image = dynamic_cast<engine::ImageView*>(view()->getChildByName("BgImage"));
    ASSERT_NE(black, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(black->isVisible());
    next();
    EXPECT_FALSE(black->isVisible());
    EXPECT_EQ(image->getTextureFile(), "images/bg/bg_room.png");
    next();
    EXPECT_FALSE(black->isVisible());
    EXPECT_EQ(image->getTextureFile(), "images/bg/bg_room.png");
    EXPECT_EQ(scene()->getKit().getCurrentBackground(), "images/bg/bg_room.png");
}

// Both the speaker and the text take the placeholder, and each occurrence in the text is replaced.
// No name is stored in this case, so the default one appears.
TEST_F(StorySceneTest, NamePlaceholdersAreFilledOnceEach) {
    play(story({.id = 1, .name = "##YOUR_NAME##", .text = "##YOUR_NAME##と##YOUR_NAME##"}) +
         story({.id = 2, .name = "ハル", .text = "x"}) + story({.id = 3, .text = "y"}));
    EXPECT_EQ(description()->getString(), "さくらとさくら");
    auto* nameLabel = dynamic_cast<engine::Text*>(view()->findNode("TextBg/NameTagBg/NameLabel"));
    EXPECT_EQ(nameLabel->getString(), "さくら");
    EXPECT_TRUE(view()->findNode("TextBg/NameTagBg")->isVisible());
    next();
    EXPECT_EQ(nameLabel->getString(), "ハル");
    next();
    EXPECT_FALSE(view()->findNode("TextBg/NameTagBg")->isVisible());
}

TEST_F(StorySceneTest, WithNoStoredNameEachLanguageHasADefaultOfItsOwn) {
    for (const auto& [language, name] : {std::pair{"ja", state_config::kDefaultPlayerName},
                                         std::pair{"en", state_config::kEnglishDefaultPlayerName}}) {
        SCOPED_TRACE(language);
        // The host answers with the current value of this field, so it has to be set before the
        // scene is played.
        hostLanguage = language;
        play(story({.id = 1, .text = "##YOUR_NAME##"}) + story({.id = 2, .text = "x"}));
        EXPECT_EQ(description()->getString(), name);
    }
}

// The stored name contains the placeholder itself. Searching the replaced text again would find it
// once more and add another "!" each time without end, so the search has to go on behind the
// inserted name.
TEST_F(StorySceneTest, NameThatHoldsThePlaceholderIsNotExpandedAgain) {
    engine::KeyValueStore::getInstance().setStringForKey("YourName", "##YOUR_NAME##!");
    play(story({.id = 1, .text = "[##YOUR_NAME##]"}) + story({.id = 2, .text = "x"}));
    EXPECT_EQ(description()->getString(), "[##YOUR_NAME##!]");
}

// Letter n appears n × 0.05 s after the line starts. At 0.10 s the letters 0, 1 and 2 are out,
// while letter 4 is not due until 0.20 s.
TEST_F(StorySceneTest, RevealShowsOneLetterPerTwentiethOfASecondAndATapCompletesIt) {
    play(story({.id = 1, .text = "あいうえお"}) + story({.id = 2, .text = "次"}));
    engine::Text* text = description();
    EXPECT_TRUE(scene()->getKit().isTyping());
    stepSeconds(0.1f); // letters 0..2 are out after 0.10 s
    EXPECT_EQ(text->getLetter(2)->getOpacity(), 255);
    EXPECT_EQ(text->getLetter(4)->getOpacity(), 0);
    EXPECT_FALSE(view()->getChildByName("TextMarker")->isVisible());

    tapScreen(); // completes the reveal and shows the marker
    EXPECT_FALSE(scene()->getKit().isTyping());
    EXPECT_EQ(text->getLetter(4)->getOpacity(), 255);
    EXPECT_TRUE(view()->getChildByName("TextMarker")->isVisible());
    // The label holds the full string during the reveal, which only changes the opacity of its
    // letters, so the text is the same before and after the tap.
    EXPECT_EQ(text->getString(), "あいうえお");

    tapScreen(); // advances
    EXPECT_EQ(text->getString(), "次");
    EXPECT_FALSE(view()->getChildByName("TextMarker")->isVisible());
}

TEST_F(StorySceneTest, RevealEndsByItselfWithTheMarker) {
    play(story({.id = 1, .text = "abc"}) + story({.id = 2, .text = "d"}));
    // The last of the three letters is due at 0.10 s, so at 0.2 s the reveal is over without a
    // tap.
    stepSeconds(0.2f);
    EXPECT_FALSE(scene()->getKit().isTyping());
    EXPECT_TRUE(view()->getChildByName("TextMarker")->isVisible());
}

// An empty line clears the box but starts no reveal and shows no marker. It must not advance by
// itself either, so two seconds pass before a single tap moves on.
TEST_F(StorySceneTest, EmptyTextShowsNothingAndWaitsForATap) {
    play(story({.id = 1, .text = "abc"}) + story({.id = 2, .text = ""}) + story({.id = 3, .text = "z"}));
    finishReveal();
    tapScreen();
    EXPECT_EQ(description()->getString(), "");
    EXPECT_FALSE(scene()->getKit().isTyping());
    EXPECT_FALSE(view()->getChildByName("TextMarker")->isVisible());
    stepSeconds(2);
    tapScreen();
    EXPECT_EQ(description()->getString(), "z");
}

// Both visible letters are out after a second, yet the kit still reports typing because of the
// trailing space. The first tap therefore only ends the reveal, and the second one advances.
TEST_F(StorySceneTest, TextEndingWithASpaceIsRevealedButWaitsForATap) {
    play(story({.id = 1, .text = "ab "}) + story({.id = 2, .text = "z"}));
    stepSeconds(1);
    EXPECT_EQ(description()->getLetter(1)->getOpacity(), 255);
    EXPECT_TRUE(scene()->getKit().isTyping());
    tapScreen();
    EXPECT_FALSE(scene()->getKit().isTyping());
    tapScreen();
    EXPECT_EQ(description()->getString(), "z");
}

TEST_F(StorySceneTest, ChoiceLineAtTwentyWithThreeChoicesUsesLinesTwentyToTwentyTwo) {
    std::string script = story({.id = 1, .text = "start", .jump = 20});
    script += story({.id = 20, .name = "select:3", .text = "一", .jump = 30});
    script += story({.id = 21, .name = "select:3", .text = "二", .jump = 31});
    script += story({.id = 22, .name = "select:3", .text = "三", .jump = 32});
    script += story({.id = 30, .text = "chose one"});
    script += story({.id = 31, .text = "chose two", .jump = 40});
    script += story({.id = 40, .name = "END"});
    script += story({.id = 32, .text = "chose three"});
    play(script);
    next();
    ChoicePopup* popup = scene()->getChoicePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLabel(1)->getString(), "一");
    EXPECT_EQ(popup->getLabel(2)->getString(), "二");
    EXPECT_EQ(popup->getLabel(3)->getString(), "三");
    EXPECT_EQ(data().getStoryIndex(), 22);          // rests on the last choice line
    EXPECT_EQ(description()->getString(), "start"); // the text box keeps the previous text

    stepSeconds(0.5f);
    tapScreen(); // the popup covers the screen: nothing happens
    EXPECT_EQ(scene()->getChoicePopup(), popup);
    harness->tapAt(harness->centreOf(*popup->getButton(2)));
    EXPECT_TRUE(scene()->isChoiceTaken());
    stepSeconds(0.5f);
    EXPECT_EQ(scene()->getChoicePopup(), nullptr);
    EXPECT_EQ(description()->getString(), "chose two");
    EXPECT_EQ(data().selectHistory[kFile], std::vector<int>{21});
}

TEST_F(StorySceneTest, AChoiceIgnoresTheTapsOfItsFirstMomentOnScreen) {
    // A player tapping through the text must not take a choice unseen.
    play(story({.id = 1, .text = "q"}) + story({.id = 2, .name = "select:2", .text = "A", .jump = 4}) +
         story({.id = 3, .name = "select:2", .text = "B", .jump = 4}) + story({.id = 4, .text = "after"}));
    next();
    ChoicePopup* popup = scene()->getChoicePopup();
    ASSERT_NE(popup, nullptr);
    // The taps fall at about 0, 0.1 and 0.25 s after the popup appears: the first step adds 0.1 s
    // and the second 0.15 s. The last step and the one after the loop bring the time to about 0.5
    // s, well past the limit.
    for (float shown : {0.0f, 0.1f, 0.25f}) {
        SCOPED_TRACE(shown);
        harness->tapAt(harness->centreOf(*popup->getButton(1)));
        EXPECT_FALSE(scene()->isChoiceTaken());
        EXPECT_FALSE(popup->isReady());
        stepSeconds(shown == 0.0f ? 0.1f : 0.15f);
    }
    stepSeconds(0.1f);
    EXPECT_TRUE(popup->isReady()) << "about 0.3 s after it appeared";
    harness->tapAt(harness->centreOf(*popup->getButton(1)));
    EXPECT_TRUE(scene()->isChoiceTaken());
}

// The digit keys must obey the same limits as taps: no choice during the fade-in, none from a
// hidden or absent button, and none after a choice has been taken.
TEST_F(StorySceneTest, DesktopDigitKeysTakeTheChoiceOfTheirNumberOnceItShows) {
    std::string script = story({.id = 1, .text = "start", .jump = 20});
    script += story({.id = 20, .name = "select:2", .text = "一", .jump = 30});
    script += story({.id = 21, .name = "select:2", .text = "二", .jump = 31});
    script += story({.id = 30, .text = "chose one", .jump = 40});
    script += story({.id = 31, .text = "chose two", .jump = 40});
    script += story({.id = 40, .name = "END"});
    play(script);
    next();
    ChoicePopup* popup = scene()->getChoicePopup();
    ASSERT_NE(popup, nullptr);
    auto& events = engine::EventDispatcher::getInstance();
    // The event carries a pointer to the digit, which lives only as long as this call. Dispatching
    // without it, as done further down, gives the listener no number to act on.
    auto press = [&events](int digit) { events.dispatchCustomEvent(engine::key_commands::kChoose, &digit); };
    press(2); // still fading in
    EXPECT_FALSE(scene()->isChoiceTaken());
    stepSeconds(0.5f);
    ASSERT_TRUE(popup->hasFadedIn());
    press(3);                                                  // the layout's third button is hidden for a line of two
    press(9);                                                  // no such button
    events.dispatchCustomEvent(engine::key_commands::kChoose); // no number
    EXPECT_FALSE(scene()->isChoiceTaken());
    press(2);
    EXPECT_TRUE(scene()->isChoiceTaken());
    press(1); // a choice taken locks the others
    stepSeconds(0.5f);
    EXPECT_EQ(scene()->getChoicePopup(), nullptr);
    EXPECT_EQ(description()->getString(), "chose two");
    EXPECT_EQ(data().selectHistory[kFile], std::vector<int>{21});
}

TEST_F(StorySceneTest, ChoiceTakenBeforeIsGreyAndNotRecordedTwice) {
    data().selectHistory[kFile] = {3};
    play(story({.id = 1, .text = "q"}) + story({.id = 2, .name = "select:2", .text = "A", .jump = 4}) +
         story({.id = 3, .name = "select:2", .text = "B", .jump = 4}) + story({.id = 4, .text = "after"}));
    next();
    ChoicePopup* popup = scene()->getChoicePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLabel(2)->getTextColor(), (engine::Color4B{166, 166, 166, 255}));
    EXPECT_NE(popup->getLabel(1)->getTextColor(), (engine::Color4B{166, 166, 166, 255}));
    EXPECT_FALSE(popup->getMainView()->findNode("ALL/btn3")->isVisible()); // a third slot stays hidden
    stepSeconds(0.5f);
    harness->tapAt(harness->centreOf(*popup->getButton(2)));
    stepSeconds(0.5f);
    EXPECT_EQ(description()->getString(), "after");
    EXPECT_EQ(data().selectHistory[kFile], std::vector<int>{3});
}

TEST_F(StorySceneTest, ChoiceCountBeyondTheLinesOrButtonsBuildsWhatExists) {
    testing_support::LogCapture log;
    play(story({.id = 1, .name = "select:5", .text = "only", .jump = 3}) + story({.id = 2, .text = "x"}) +
         story({.id = 3, .text = "went on"}));
    ChoicePopup* popup = scene()->getChoicePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(log.contains("announces 5 choices"));
    stepSeconds(0.5f);
    harness->tapAt(harness->centreOf(*popup->getButton(1)));
    stepSeconds(0.5f);
    EXPECT_EQ(description()->getString(), "went on");
}

// A zero in the column means "no statement", so it never erases an earlier value: 0, 3, 0 gives 3
// and 2, 0, 5 gives 5. If every line has zero, the chapter hands on 0, even though the flow was 1
// when it started.
TEST_F(StorySceneTest, NextFlowIsTheLastNonZeroValueOfTheChapter) {
    const struct { int first, second, third, expected; } cases[] = {{0, 3, 0, 3}, {0, 0, 0, 0}, {2, 0, 5, 5}};
    for (const auto& c : cases) {
        // The previous case handed its next flow on; keep the opening away.
        data().setCurrentFlow(1);
        data().setNextFlow(1);
        play(story({.id = 1, .text = "a", .nextFlow = c.first}) + story({.id = 2, .text = "b", .nextFlow = c.second}) +
             story({.id = 3, .text = "c", .nextFlow = c.third}) + story({.id = 4, .name = "END"}));
        next();
        next();
        next();
        EXPECT_TRUE(scene()->hasEnded());
        EXPECT_EQ(data().getNextFlow(), c.expected) << c.first << c.second << c.third;
        EXPECT_FALSE(data().getInStory());
    }
}

// A script ends at an END line, at a jump of -1 as soon as its line is reached, or where the next
// id does not exist. In the short row, END is the last column and a carriage return after it is
// tolerated. The last case is the control that must go on.
TEST_F(StorySceneTest, EndForms) {
    const struct {
        std::string last;
        bool ends;
    } cases[] = {
        {story({.id = 2, .name = "END"}), true},
        {"2\tEND\r\n", true},
        {story({.id = 2, .text = "jump out", .jump = -1}), true},
        {story({.id = 5, .text = "elsewhere"}), true}, // no line 2
        {story({.id = 2, .text = "more"}), false},
    };
    for (const auto& c : cases) {
        data().setNextFlow(1);
        play(story({.id = 1, .text = "a"}) + c.last);
        next();
        EXPECT_EQ(scene()->hasEnded(), c.ends) << c.last;
    }
}

TEST_F(StorySceneTest, AChapterThatNeverEndsIsEndedAfterAGenerousNumberOfLinesAndLeavesTheStory) {
    testing_support::LogCapture log;
    play(story({.id = 1, .text = "a", .jump = 2}) + story({.id = 2, .text = "b", .jump = 1}));
    EXPECT_TRUE(data().getInStory());
    auto* skip = dynamic_cast<engine::Button*>(view()->getChildByName("SkipBtn"));
    ASSERT_NE(skip, nullptr);
    harness->tapAt(harness->centreOf(*skip));
    // Skip mode shows a line every frame or two: far more frames than the limit allows lines.
    stepSeconds(60);
    // Once the room has replaced the story, top() finds no StoryScene and returns null. Either
    // state shows that the chapter is over, whichever the minute of stepping ends in.
    EXPECT_TRUE(scene() == nullptr || scene()->hasEnded());
    EXPECT_TRUE(log.contains("script data/story/test.csv: no end after 1000 lines"));
    EXPECT_FALSE(data().getInStory()) << "the next launch must not bring the player back into it";
    // Leaves time for the change to the room in case the limit was reached only shortly before.
    // Exactly one room may be built.
    stepSeconds(2.5f);
    EXPECT_EQ(roomsBuilt, 1);
}

TEST_F(StorySceneTest, SkipRunsToTheNextChoiceAndStopsThere) {
    std::string script;
    for (int id = 1; id <= 5; ++id)
        script += story({.id = id, .text = "line " + std::to_string(id)});
    script += story({.id = 6, .name = "select:2", .text = "A", .jump = 8});
    script += story({.id = 7, .name = "select:2", .text = "B", .jump = 8});
    script += story({.id = 8, .text = "after"});
    play(script);
    auto* skip = dynamic_cast<engine::Button*>(view()->getChildByName("SkipBtn"));
    ASSERT_TRUE(skip && skip->isVisible());
    harness->tapAt(harness->centreOf(*skip)); // during the first reveal
    EXPECT_EQ(description()->getString(), "line 2");
    EXPECT_TRUE(scene()->isSkipMode());
    EXPECT_FALSE(skip->isTouchEnabled());
    EXPECT_EQ(skip->getOpacity(), 128);
    stepSeconds(3);
    ASSERT_NE(scene()->getChoicePopup(), nullptr);
    EXPECT_EQ(description()->getString(), "line 5");
    EXPECT_FALSE(scene()->isSkipMode());
    EXPECT_TRUE(skip->isTouchEnabled());
    EXPECT_EQ(skip->getOpacity(), 255);
}

TEST_F(StorySceneTest, SkipRunsThroughFifteenLinesASecondWhateverTheirLengthAndStopsAtTheChoice) {
    // Long lines, an empty one and one ending in a space (both would wait for a tap when read).
    const std::string longText(120, 'a');
    std::string script;
    for (int id = 1; id <= 44; ++id)
        script += story({.id = id, .text = id == 20 ? "" : id == 30 ? "pause " : longText + std::to_string(id)});
    script += story({.id = 45, .text = "last line"});
    script += story({.id = 46, .name = "select:2", .text = "A", .jump = 48});
    script += story({.id = 47, .name = "select:2", .text = "B", .jump = 48});
    script += story({.id = 48, .text = "after"});
    play(script);
    auto* skip = dynamic_cast<engine::Button*>(view()->getChildByName("SkipBtn"));
    ASSERT_NE(skip, nullptr);
    harness->tapAt(harness->centreOf(*skip));
    stepSeconds(3.0f);
    ASSERT_NE(scene()->getChoicePopup(), nullptr) << "45 lines not skipped in 3 s; at: " << description()->getString();
    EXPECT_EQ(description()->getString(), "last line");
    // The reveal works through letter opacity, so a line cut short by the skip could leave letters
    // invisible although the string is complete. Each glyph is checked for that reason.
    for (const engine::TextGlyph* letter : description()->getGlyphs())
        EXPECT_EQ(letter->getOpacity(), 255) << "a skipped line shows whole";
    EXPECT_FALSE(scene()->isSkipMode());
}

// The advance key behaves like a tap, completing the reveal first and then moving on. Skipping by
// key lasts only while the key is held, unlike the button, which runs until the next choice.
TEST_F(StorySceneTest, DesktopKeysAdvanceAndSkipWhileHeld) {
    std::string script;
    for (int id = 1; id <= 20; ++id)
        script += story({.id = id, .text = "line " + std::to_string(id)});
    play(script);
    auto& events = engine::EventDispatcher::getInstance();
    events.dispatchCustomEvent(engine::key_commands::kAdvance); // completes the reveal
    EXPECT_FALSE(scene()->getKit().isTyping());
    events.dispatchCustomEvent(engine::key_commands::kAdvance);
    EXPECT_EQ(description()->getString(), "line 2");

    events.dispatchCustomEvent(engine::key_commands::kSkipPressed);
    EXPECT_TRUE(scene()->isSkipMode());
    stepSeconds(0.3f);
    events.dispatchCustomEvent(engine::key_commands::kSkipReleased);
    EXPECT_FALSE(scene()->isSkipMode());
    const std::string stoppedAt = description()->getString();
    EXPECT_NE(stoppedAt, "line 3");
    stepSeconds(2);
    // Two idle seconds without movement prove that the release really stopped the skipping and
    // left no further advance pending.
    EXPECT_EQ(description()->getString(), stoppedAt);
}

// Flow 12 is the last one. Ending flow 11 leads to a room with 12 as the next flow, while ending
// flow 12 starts the game over with the first chapter and without a room in between.
TEST_F(StorySceneTest, ChapterEndReturnsToTheRoomBeforeTheLastFlowAndStartsANewLapAfterIt) {
    data().setCurrentFlow(11);
    data().setNextFlow(11);
    play(story({.id = 1, .text = "a", .nextFlow = 12}) + story({.id = 2, .name = "END"}));
    next();
    stepSeconds(2.5f);
    EXPECT_EQ(roomsBuilt, 1);
    EXPECT_EQ(data().getNextFlow(), 12);
    EXPECT_EQ(pacing, std::vector<std::string>{"STORY"});
    EXPECT_NE(std::find(data().doneStory.begin(), data().doneStory.end(), kFile), data().doneStory.end());
    EXPECT_NE(std::find(data().doneChara.begin(), data().doneChara.end(), data().flows[11].getCharaId()),
              data().doneChara.end());

    // The values below are all set away from those a new lap gives, so each check that follows can
    // only pass if the end of the chapter really changed them.
    data().setCurrentFlow(12);
    data().setNextFlow(12);
    data().setExp(380000);
    data().setLapCount(1);
    data().setMood(30);
    data().setTalkRecoveryTime(kNow + 3000);
    data().setFeverCnt(0);
    play(story({.id = 1, .text = "a"}) + story({.id = 2, .name = "END"}));
    next();
    // Read directly after the last tap: the reset belongs to the end of the chapter and does not
    // wait for the next scene. Mood goes from 30 to 100, the lap count from 1 to 2, and the
    // pending recovery time is dropped.
    EXPECT_EQ(data().getCurrentFlow(), 0);
    EXPECT_EQ(data().getNextFlow(), 0);
    EXPECT_EQ(data().getExp(), 0);
    EXPECT_EQ(data().getLapCount(), 2);
    EXPECT_EQ(data().getMood(), 100);
    EXPECT_EQ(data().getTalkRecoveryTime(), 0);
    EXPECT_EQ(data().getFeverCnt(), 2);
    stepSeconds(2.5f);
    // Still the one room from the first half: the new lap goes straight into the next story.
    EXPECT_EQ(roomsBuilt, 1);
    StoryScene* lap = scene();
    ASSERT_NE(lap, nullptr);
    EXPECT_EQ(lap->getScriptFile(), "data/story/story_00.csv");
    EXPECT_TRUE(data().getInStory());
}

TEST_F(StorySceneTest, AChaptersEndIsSavedAtOnceAndSoIsANewLap) {
    data().setTutorialNum(0);
    for (const int flow : {3, 12}) {
        SCOPED_TRACE(flow);
        data().setCurrentFlow(flow);
        data().setNextFlow(flow);
        // Removing the saved text first means that whatever is found afterwards was written during
        // this round.
        engine::KeyValueStore::getInstance().removeKey("SaveData");
        play(story({.id = 1, .text = "a", .nextFlow = 4}) + story({.id = 2, .name = "END"}));
        // No time is stepped between the last tap and the checks, so a save that waited for the
        // fade would be missed. Comparing with the current save text also catches one written
        // before the end had updated the data.
        next();
        // Killed now, the next launch finds the chapter seen and the flow it names (or the new lap).
        EXPECT_EQ(engine::KeyValueStore::getInstance().getStringForKey("SaveData"), data().getSaveDataText());
        EXPECT_NE(engine::KeyValueStore::getInstance().getStringForKey("SaveData").find("test.csv"), std::string::npos);
        stepSeconds(2.5f);
    }
}

// Goes through the first launch: the opening, its skip button, then the name entry with a refused
// and an accepted name. No script is named when the scene is created, so the first chapter has to
// come from the flow number.
TEST_F(StorySceneTest, OpeningAndNameEntryOfTheFirstChapter) {
    data().setTutorialNum(1);
    data().setNextFlow(0);
    data().setCurrentFlow(0);
    harness->runScene(StoryScene::createScene("STORY", ""));
    ASSERT_NE(scene()->getOpening(), nullptr);
    EXPECT_EQ(scene()->getScriptFile(), "data/story/story_00.csv");
    EXPECT_FALSE(view()->getChildByName("SkipBtn")->isVisible());
    auto* firstText = dynamic_cast<engine::Text*>(scene()->getOpening()->findNode("font/1"));
    ASSERT_NE(firstText, nullptr);
    EXPECT_FALSE(firstText->getString().empty());

    // The tap by node path is tried first. If it finds nothing, the button's position is tapped
    // instead and the comma expression yields true, so the proof that the skip worked is the
    // missing opening checked next.
    ASSERT_TRUE(harness->tap("StoryScene/MainScene/StoryScene/AnimSkipBtn") ||
                (harness->tapAt(harness->centreOf(*scene()->getOpening()->getChildByName("AnimSkipBtn"))), true));
    EXPECT_EQ(scene()->getOpening(), nullptr);
    engine::ModalLayer* nameLayer = scene()->getNameLayer();
    ASSERT_NE(nameLayer, nullptr);
    stepSeconds(0.5f);

    auto* field = dynamic_cast<engine::EditBox*>(nameLayer->getMainView()->findNode("Popup/NameEdtBox"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getMaxLength(), 10);
    auto* ok = nameLayer->getMainView()->findNode("Popup/OkBtn");

    std::vector<std::string> boxes;
    // Replaces the silent presenter from SetUp so that the messages can be counted.
    engine::MessageBox::setPresenter([&](const std::string& message, const std::string&) { boxes.push_back(message); });
    field->setText("");
    // An empty name brings up one message box, keeps the entry open and stores nothing, so a name
    // can still be entered afterwards.
    harness->tapAt(harness->centreOf(*ok));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(scene()->getNameLayer(), nameLayer);
    EXPECT_FALSE(engine::KeyValueStore::getInstance().hasKey("YourName"));

    field->setText("");
    field->beginEditing();
    // Eleven characters are typed and the last one is dropped. The limit counts characters and not
    // bytes: the ten that remain take 30 bytes in UTF-8.
    field->insertText("あいうえおかきくけこさ"); // the field takes ten characters
    EXPECT_EQ(field->getText(), "あいうえおかきくけこ");
    harness->tapAt(harness->centreOf(*ok));
    EXPECT_EQ(scene()->getNameLayer(), nullptr);
    // The accepted name has to arrive in three places: the store, the kit that fills the
    // placeholders of the running story, and the label of the latest analytics event.
    EXPECT_EQ(engine::KeyValueStore::getInstance().getStringForKey("YourName"), "あいうえおかきくけこ");
    EXPECT_EQ(scene()->getKit().getPlayerName(), "あいうえおかきくけこ");
    const auto events = analytics->events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().action, "NameSetBtn");
    EXPECT_EQ(events.back().label, "あいうえおかきくけこ");
}

// The name is within the length limit, so only the check for drawable characters can refuse it. It
// must do so before anything is stored.
TEST_F(StorySceneTest, TheNameEntryRefusesANameWithACharacterNoFontDraws) {
    data().setTutorialNum(1);
    data().setNextFlow(0);
    data().setCurrentFlow(0);
    harness->runScene(StoryScene::createScene("STORY", ""));
    ASSERT_NE(scene()->getOpening(), nullptr);
    harness->tapAt(harness->centreOf(*scene()->getOpening()->getChildByName("AnimSkipBtn")));
    engine::ModalLayer* nameLayer = scene()->getNameLayer();
    ASSERT_NE(nameLayer, nullptr);
    stepSeconds(0.5f);
    auto* field = dynamic_cast<engine::EditBox*>(nameLayer->getMainView()->findNode("Popup/NameEdtBox"));
    ASSERT_NE(field, nullptr);
    std::vector<std::string> boxes;
    engine::MessageBox::setPresenter([&](const std::string& message, const std::string&) { boxes.push_back(message); });
    field->setText("ハル\xF0\x9F\x8E\x89"); // an emoji: no font of the game has it
    harness->tapAt(harness->centreOf(*nameLayer->getMainView()->findNode("Popup/OkBtn")));
    // Compares the whole list, so a second box or the message for an empty name would fail as
    // well.
    EXPECT_EQ(boxes, (std::vector<std::string>{LanguageManager::getString("content_your_name_undrawable")}));
    EXPECT_EQ(scene()->getNameLayer(), nameLayer) << "the entry stays for another name";
    EXPECT_FALSE(engine::KeyValueStore::getInstance().hasKey("YourName"));
}

TEST_F(StorySceneTest, TheDesktopKeysSkipTheOpeningAndConfirmTheNameEntry) {
    data().setTutorialNum(1);
    data().setNextFlow(0);
    data().setCurrentFlow(0);
    harness->runScene(StoryScene::createScene("STORY", ""));
    ASSERT_NE(scene()->getOpening(), nullptr);
    auto& events = engine::EventDispatcher::getInstance();
    // The same key command serves two steps in a row: it closes the opening here, and half a
    // second later it confirms the name entry that follows.
    events.dispatchCustomEvent(engine::key_commands::kAdvance);
    EXPECT_EQ(scene()->getOpening(), nullptr) << "Space or Return skips the opening";
    ASSERT_NE(scene()->getNameLayer(), nullptr);
    stepSeconds(0.5f);
    events.dispatchCustomEvent(engine::key_commands::kAdvance);
    EXPECT_EQ(scene()->getNameLayer(), nullptr) << "Space or Return is the name entry's OK";
    // Nothing was typed, so the key confirms the name that the entry already offers, and this
    // default is stored like a typed one.
    EXPECT_EQ(engine::KeyValueStore::getInstance().getStringForKey("YourName"), "さくら");

    // Escape skips an opening too.
    data().setTutorialNum(1);
    // The opening depends on the next flow being 0 when the scene is created, so the numbers are
    // set again for this second run.
    data().setNextFlow(0);
    harness->runScene(StoryScene::createScene("STORY", ""));
    harness->stepFrames(1);
    ASSERT_NE(scene()->getOpening(), nullptr);
    events.dispatchCustomEvent(engine::key_commands::kBack);
    EXPECT_EQ(scene()->getOpening(), nullptr);
}

// The story scene treats an empty music name differently from a special scene: it is passed on and
// empties the current track, whereas a special scene keeps its music playing.
TEST_F(StorySceneTest, AnEmptyMusicNameIsPassedOnToTheMusicChannel) {
    play(story({.id = 1, .text = "a", .bgm = "story_calm.mp3"}) + story({.id = 2, .text = "b"}) +
         story({.id = 3, .text = "c"}));
    EXPECT_EQ(CustomAudioManager::getInstance().getCurrentBgm(), "story_calm.mp3");
    next();
    EXPECT_EQ(CustomAudioManager::getInstance().getCurrentBgm(), "");
}

// The replacement layout has only the second text node and a short animation. The scene must cope
// with the absent ones, still fill the one it finds, and leave when the animation ends.
TEST_F(StorySceneTest, AnOpeningWithoutSomeOfItsTextsStillPlaysAndLeaves) {
    // Has to be written before play(), since the scene loads its opening layout from there instead
    // of the shipped one.
    writeContent("layer/OpLayer.json", R"({ "root": { "type": "Node", "name": "OpLayer", "children": [
        { "type": "Node", "name": "font", "children": [ { "type": "Text", "name": "2" } ] },
        { "type": "Button", "name": "AnimSkipBtn", "normal": "images/story/btn_skip.png", "position": [640, 1270] } ] },
      "animations": [ { "name": "Op", "start": 0, "end": 30 } ],
      "timeline": [ { "node": "font/2", "property": "opacity", "frames": [ { "frame": 0, "value": 0 }, { "frame": 30, "value": 255 } ] } ] })");
    // Undoes the flow number from SetUp, because 0 is what brings the opening. The tutorial number
    // stays 0, which is why no name entry may follow it.
    data().setNextFlow(0);
    data().setTutorialNum(0);
    play(story({.id = 1, .text = "beneath"}) + story({.id = 2, .text = "next"}));
    ASSERT_NE(scene()->getOpening(), nullptr);
    auto* text = dynamic_cast<engine::Text*>(scene()->getOpening()->findNode("font/2"));
    ASSERT_NE(text, nullptr);
    // The layout gives this node no text, so a non-empty string shows that the scene filled it in.
    EXPECT_FALSE(text->getString().empty());
    stepSeconds(1); // 30 frames at 0.67 speed end within a second
    EXPECT_EQ(scene()->getOpening(), nullptr);
    EXPECT_EQ(scene()->getNameLayer(), nullptr) << "no name entry outside the tutorial";
}

// The overlay may only come once the popup has faded in. Right after the start the popup exists
// and the overlay does not; half a second later it hangs on the story layer.
TEST_F(StorySceneTest, DuringTheTutorialTheTutorialLayerFollowsTheChoicePopupsFadeIn) {
    data().setTutorialNum(5);
    // Set before play(), because the script opens with a choice and the flow may be asked for the
    // layer as soon as the popup is ready. A plain named node is enough to find it again.
    tutorialOverlay = [] {
        engine::Node* layer = engine::Node::create();
        layer->setName("Tutorial");
        return layer;
    };
    play(story({.id = 1, .name = "select:2", .text = "A", .jump = 3}) +
         story({.id = 2, .name = "select:2", .text = "B", .jump = 3}) + story({.id = 3, .text = "after"}));
    ASSERT_NE(scene()->getChoicePopup(), nullptr);
    EXPECT_EQ(scene()->getChildByName("Tutorial"), nullptr);
    stepSeconds(0.5f);
    EXPECT_NE(scene()->getChildByName("Tutorial"), nullptr);
}
