// The conversation: patterns, the talk count, answers and their results, and
// the ways out of it, played headless over a stand-in room.

#include <gtest/gtest.h>

#include <set>

#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/Button.h"
#include "engine/ui/ParticleSystem.h"
#include "game/script/MovieRecommendScene.h"
#include "game/script/TalkScene.h"
#include "tests/script/ScriptLines.h"
#include "tests/script/ScriptTestFixture.h"

using script_lines::talk;
using script_lines::TalkLine;

namespace {

// The script that open() writes. The tutorial tests put theirs in data/talk/tuto.csv instead.
constexpr const char* kTalkFile = "data/talk/talk_01.csv";

/// Pattern `pattern`: a line, a choice of two (loves `first` / `second`), an answer, the end.
std::string pattern(int pattern, int first, int second) {
    // Rows 2 and 3 share select:2, so they form one popup. Choice A jumps to row 4 and choice B to
    // row 5, and the -1 there ends the conversation once that line has been read. The text "p1",
    // "p2" and so on tells a test which pattern is on screen.
    return talk({.pattern = pattern, .id = 1, .name = "ハル", .text = "p" + std::to_string(pattern)}) +
           talk({.pattern = pattern, .id = 2, .name = "select:2", .text = "A", .jump = 4, .love = first}) +
           talk({.pattern = pattern, .id = 3, .name = "select:2", .text = "B", .jump = 5, .love = second}) +
           talk({.pattern = pattern, .id = 4, .name = "ハル", .text = "after A", .jump = -1}) +
           talk({.pattern = pattern, .id = 5, .name = "ハル", .text = "after B", .jump = -1});
}

} // namespace

// Fixture for driving a real TalkScene by taps. A test passes script rows to open(), moves on with
// next(), answers with choose() and gives animations time with stepSeconds(), then reads the
// outcome from the scene and from data().
class TalkSceneTest : public ScriptSceneTest {
protected:
    void SetUp() override {
        ScriptSceneTest::SetUp();
        // Start state shared by the tests: no tutorial, and a previous pattern of 0, which matches
        // none of the scripts' patterns and so excludes nothing from the draw. With the recovery
        // time at 0 the talk count is at its full 4.
        data().setTutorialNum(0);
        data().setCurrentFlow(1);
        data().setBeforeTalk(0);
        data().setTalkRecoveryTime(0);
    }

    /// The room, then the conversation pushed over it.
    TalkScene* open(const std::string& script) {
        // The header is added here, so callers pass rows only. The file has to exist before
        // createScene() runs.
        writeContent(kTalkFile, std::string(script_lines::kTalkHeader) + script);
        engine::Scene* room = engine::Scene::create();
        room->setName("Room");
        // The room must be running before the push, so that the end of a conversation has a scene
        // to pop back to. Tests recognise it by its name, "Room".
        harness->runScene(room);
        engine::Director::getInstance().pushScene(TalkScene::createScene());
        harness->stepFrames(2);
        return scene();
    }
    // Tests that may outlast the conversation check this for null before using it; text(), next()
    // and choose() do not.
    TalkScene* scene() const { return top<TalkScene>(); }
    std::string text() const { return scene()->getKit().getDescriptionLabel()->getString(); }
    void next() {
        // While a line is still typing, the first tap only completes it, so a second one is needed
        // to move on.
        if (scene()->getKit().isTyping()) tapScreen();
        tapScreen();
    }
    // Buttons count from 1: choose(1) takes the first row of the popup. The ASSERT leaves only
    // this helper, so a missing popup fails the test but does not stop its body.
    void choose(int index) {
        ChoicePopup* popup = scene()->getChoicePopup();
        ASSERT_NE(popup, nullptr);
        // Input stays locked while the popup fades in, and a tap before that ends would be
        // dropped.
        stepSeconds(0.5f);
        harness->tapAt(harness->centreOf(*popup->getButton(index)));
    }
};

TEST_F(TalkSceneTest, ThePreviousPatternIsNeverDrawnAgainAndTheTutorialKeepsIt) {
    writeContent(kTalkFile,
                 std::string(script_lines::kTalkHeader) + pattern(1, 15, -5) + pattern(2, 15, -5) + pattern(3, 15, -5));
    std::set<int> drawn;
    for (int round = 0; round < 60; ++round) {
        // Reset every round, because creating the scene stores the drawn pattern as the previous
        // one.
        data().setBeforeTalk(2);
        engine::RefPtr<TalkScene> talkScene(TalkScene::create());
        drawn.insert(data().getTalkPattern());
        EXPECT_EQ(data().getBeforeTalk(), data().getTalkPattern());
        EXPECT_EQ(data().getTalkIndex(), 1);
    }
    // With 2 as the previous pattern only 1 and 3 remain. If both are equally likely, 60 rounds
    // make missing one of them practically impossible.
    EXPECT_EQ(drawn, (std::set<int>{1, 3}));

    // In the tutorial the drawn pattern is not recorded: pattern 1 plays, yet the previous pattern
    // stays 2.
    data().setTutorialNum(3);
    writeContent("data/talk/tuto.csv", std::string(script_lines::kTalkHeader) + pattern(1, 15, -5));
    data().setBeforeTalk(2);
    engine::RefPtr<TalkScene> tutorial(TalkScene::create());
    EXPECT_EQ(data().getTalkPattern(), 1);
    EXPECT_EQ(data().getBeforeTalk(), 2);
}

// Excluding the previous pattern would leave nothing to draw here, so the exclusion has to give
// way when it is the only one.
TEST_F(TalkSceneTest, AScriptWithOnePatternPlaysItAgainRightAfterItself) {
    writeContent(kTalkFile, std::string(script_lines::kTalkHeader) + pattern(1, 15, -5));
    data().setBeforeTalk(1);
    engine::RefPtr<TalkScene> talkScene(TalkScene::create());
    EXPECT_EQ(data().getTalkPattern(), 1);
}

TEST_F(TalkSceneTest, TwoChoicePopupsCostOneTalkCount) {
    // Both answers of the first popup jump to row 4, which opens the second popup directly with no
    // spoken line between. Both answers of the second lead to row 6.
    std::string script = talk({.id = 1, .name = "ハル", .text = "q1"});
    script += talk({.id = 2, .name = "select:2", .text = "A", .jump = 4, .love = 10});
    script += talk({.id = 3, .name = "select:2", .text = "B", .jump = 4, .love = -5});
    script += talk({.id = 4, .name = "select:2", .text = "C", .jump = 6, .love = 10});
    script += talk({.id = 5, .name = "select:2", .text = "D", .jump = 6, .love = -5});
    script += talk({.id = 6, .name = "ハル", .text = "done", .jump = -1});
    open(script);
    // Opening the conversation is free. The count drops from 4 to 3 when the first popup appears,
    // before anything is chosen.
    EXPECT_EQ(data().getTalkCount(), 4);
    next();
    ASSERT_NE(scene()->getChoicePopup(), nullptr);
    EXPECT_EQ(data().getTalkCount(), 3);
    EXPECT_TRUE(scene()->isTalkCountUsed());
    choose(1);
    stepSeconds(3);
    ASSERT_NE(scene()->getChoicePopup(), nullptr); // the second popup follows the result
    choose(2);
    stepSeconds(3);
    EXPECT_EQ(text(), "done");
    EXPECT_EQ(data().getTalkCount(), 3);
    EXPECT_EQ(data().getMood(), 100 - 5); // +10 clamped at 100, then -5
}

TEST_F(TalkSceneTest, EachLoveValueShowsItsResultAndTheConversationGoesOn) {
    const struct {
        int love;
        int mood;
        const char* animation;
        const char* moodAnimation;
        const char* sound;
        bool particle;
    } cases[] = {
        {15, 65, "excellent", "Up", "sounds/se/excellent.mp3", true},
        {10, 60, "good", "Up", "sounds/se/good.mp3", true},
        {-5, 45, "bad", "Down", "sounds/se/bad.mp3", false},
        {3, 53, "", "Stay", "", false}, // no result of its own: nothing shown, nothing stalls
    };
    for (const auto& c : cases) {
        // Starting at 50 keeps every case clear of the clamp at 100, so the full change shows: 50
        // + 15 = 65, 50 - 5 = 45.
        data().setMood(50);
        data().setBeforeTalk(0);
        audio->clear();
        // Both answers carry the same love value, so the result depends on the case and not on the
        // button.
        open(pattern(1, c.love, c.love));
        next();
        choose(1);
        // Long enough for the answer to be applied, short enough that the result layer is still
        // up. The later three seconds outlast it.
        stepSeconds(0.4f);
        engine::Node* result = scene()->getResultLayer();
        EXPECT_EQ(data().getMood(), c.mood) << c.love;
        if (c.animation[0] != '\0') {
            ASSERT_NE(result, nullptr) << c.love;
            EXPECT_EQ(text(), "p1") << "the conversation waits for the result";
            tapScreen(); // ignored while the result plays
            EXPECT_EQ(scene()->getResultLayer(), result);
        }
        const auto effects = played(engine::RecordingAudioEngine::Player::Effect);
        if (c.sound[0] != '\0') {
            EXPECT_NE(std::find(effects.begin(), effects.end(), c.sound), effects.end()) << c.love;
        }
        bool particle = false;
        // The particle effect is a direct child of the main view, so it is found by type and not
        // by name.
        for (engine::Node* child : scene()->getMainView()->getChildren())
            particle = particle || dynamic_cast<engine::ParticleSystem*>(child) != nullptr;
        EXPECT_EQ(particle, c.particle) << c.love;
        stepSeconds(3);
        EXPECT_EQ(scene()->getResultLayer(), nullptr) << c.love;
        EXPECT_EQ(text(), "after A") << c.love;
    }
}

TEST_F(TalkSceneTest, TapsDuringThePopupsFadeInChangeNothing) {
    open(pattern(1, 15, -5));
    next();
    ChoicePopup* popup = scene()->getChoicePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(scene()->getKit().isInputLocked());
    harness->tapAt(harness->centreOf(*popup->getButton(1))); // still fading in
    stepSeconds(0.5f);
    // The same popup still being open shows that the early tap picked no answer; only now is the
    // lock released.
    EXPECT_EQ(scene()->getChoicePopup(), popup);
    EXPECT_EQ(data().getMood(), 100);
    EXPECT_FALSE(scene()->getKit().isInputLocked());
}

TEST_F(TalkSceneTest, TheEndPopsBackToTheRoomOrGoesOnToTheMovieOffer) {
    // The offer needs all three: this conversation used the last count, movies are left, and a
    // video is ready. Each later case breaks exactly one of them.
    const struct {
        int talkCountBefore;
        int movieCount;
        bool ready;
        bool offer;
    } cases[] = {{1, 2, true, true}, {2, 2, true, false}, {1, 0, true, false}, {1, 2, false, false}};
    // Each missing count adds 1800 to the recovery time. For a count of 1 that is kNow + 3 * 1800
    // = kNow + 5400, and the popup then takes it to 0; starting from 2 leaves 1, so no offer.
    for (const auto& c : cases) {
        // Each conversation spends one more count, so "before" counts from full.
        data().setTalkRecoveryTime(kNow + (4 - c.talkCountBefore) * 1800);
        data().setMovieCount(c.movieCount);
        data().setBeforeTalk(0);
        videoReady = c.ready;
        pacing.clear();
        open(pattern(1, 15, -5));
        next();
        choose(1);
        stepSeconds(3);
        next();
        stepSeconds(2.5f);
        engine::Scene* running = harness->getRunningScene();
        // One conversation reports "TALK" exactly once, whichever scene follows it.
        EXPECT_EQ(pacing, std::vector<std::string>{"TALK"});
        if (c.offer) {
            ASSERT_FALSE(running->getChildren().empty());
            EXPECT_NE(dynamic_cast<MovieRecommendScene*>(running->getChildren().front()), nullptr);
            EXPECT_EQ(engine::Director::getInstance().getSceneCount(), 1u) << "the covered room is gone";
        } else {
            EXPECT_EQ(running->getName(), "Room") << c.talkCountBefore << c.movieCount << c.ready;
        }
    }
}

TEST_F(TalkSceneTest, TheHomeButtonAndEscapeLeaveForANewRoomWithNothingBelow) {
    for (const bool byKey : {false, true}) {
        roomsBuilt = 0;
        pacing.clear();
        open(pattern(1, 15, -5));
        if (byKey) {
            // Sends the back command itself, standing in for the key press.
            engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
        } else {
            // Tries the button by its node path first, then falls back to tapping its centre on
            // screen.
            ASSERT_TRUE(harness->tap("TalkScene/TalkScene/HomeBtn") ||
                        (harness->tapAt(harness->centreOf(*scene()->getMainView()->getChildByName("HomeBtn"))), true));
        }
        stepSeconds(2.5f);
        // Leaving early does not pop to the covered room: one new room is built, and it is the
        // only scene left on the stack.
        EXPECT_EQ(roomsBuilt, 1);
        EXPECT_EQ(pacing, std::vector<std::string>{"TALK"});
        EXPECT_EQ(engine::Director::getInstance().getSceneCount(), 1u);
    }
}

TEST_F(TalkSceneTest, AConversationsEndIsSavedAtOnceAndSoIsLeavingItHalfWay) {
    auto& store = engine::KeyValueStore::getInstance();
    for (const bool halfWay : {false, true}) {
        SCOPED_TRACE(halfWay ? "left half-way" : "played to its end");
        // Removes the save left by earlier steps, so a match below can only come from this
        // conversation's end.
        store.removeKey("SaveData");
        open(pattern(1, 15, -5));
        if (halfWay) {
            engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
        } else {
            next();
            choose(1);
            stepSeconds(3);
            next();
        }
        // Checked with no time stepped in between: the save has to be written as the conversation
        // ends, not when the scene change finishes.
        ASSERT_TRUE(scene()->hasEnded());
        // Killed now, the next launch finds the conversation spent and its mood.
        EXPECT_EQ(store.getStringForKey("SaveData"), data().getSaveDataText());
        stepSeconds(2.5f);
    }
}

TEST_F(TalkSceneTest, LabelsShowMoodAndCountAndTheCountSitsAboveTheTextInEnglish) {
    data().setMood(80);
    open(pattern(1, 15, -5));
    auto* mood = dynamic_cast<engine::Text*>(scene()->getMainView()->findNode("MoodBg/MoodNode/MoodLabel"));
    auto* count = dynamic_cast<engine::Text*>(scene()->getMainView()->findNode("TalkCountLabel"));
    ASSERT_TRUE(mood && count);
    EXPECT_EQ(mood->getString(), "80%");
    EXPECT_EQ(count->getString(), "4");
    next(); // the first choice pays the conversation
    EXPECT_EQ(count->getString(), "3");

    // Set before open(), so that the new scene is laid out in English. The label is looked up
    // again because the earlier pointer belongs to the previous scene.
    hostLanguage = "en";
    open(pattern(1, 15, -5));
    count = dynamic_cast<engine::Text*>(scene()->getMainView()->findNode("TalkCountLabel"));
    EXPECT_EQ(count->getPosition().x, 600);
    EXPECT_EQ(count->getPosition().y, 468);
}

TEST_F(TalkSceneTest, LeavingRaisesTheFirstTalkReviewOnce) {
    // The list holds the review occasions still to come. Leaving the first talk takes "FirstTalk"
    // out and raises the flag, while "Login3" stays.
    data().setReviewPoint({"FirstTalk", "Login3"});
    open(pattern(1, 15, -5));
    engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
    stepSeconds(2.5f);
    EXPECT_TRUE(data().getReviewFlg());
    EXPECT_EQ(data().getReviewPoint(), std::vector<std::string>{"Login3"});
    // Lowered by hand, so that the second visit would show if it raised the flag again.
    data().setReviewFlg(false);
    open(pattern(1, 15, -5));
    engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
    stepSeconds(2.5f);
    EXPECT_FALSE(data().getReviewFlg());
}

TEST_F(TalkSceneTest, AFirstLineWithJumpMinusOneEndsWithoutShowingAnything) {
    // On the opening line, -1 ends the conversation before the text appears. On a line reached by
    // a jump, such as "after A" in pattern(), the text is shown first.
    open(talk({.id = 1, .name = "ハル", .text = "never", .jump = -1}));
    // The scene may already be gone or still on its way out; both count as ended.
    EXPECT_TRUE(scene() == nullptr || scene()->hasEnded());
    stepSeconds(2.5f);
    EXPECT_EQ(harness->getRunningScene()->getName(), "Room");
}

TEST_F(TalkSceneTest, AConversationThatNeverEndsIsEndedAfterAGenerousNumberOfLinesEvenInTheTutorial) {
    // The tutorial's conversation hides the home button: a loop there would have no way out at all.
    data().setTutorialNum(3);
    testing_support::LogCapture log;
    // Row 1 jumps to 2 and row 2 back to 1, so the script has no way to end by itself.
    writeContent("data/talk/tuto.csv", std::string(script_lines::kTalkHeader) +
                                           talk({.id = 1, .name = "ハル", .text = "a", .jump = 2}) +
                                           talk({.id = 2, .name = "ハル", .text = "b", .jump = 1}));
    // The empty script only fills the ordinary talk file with a header; with the tutorial number
    // at 3 the scene plays the file written above.
    open("");
    ASSERT_NE(scene(), nullptr);
    const engine::Node* home = scene()->getMainView()->getChildByName("HomeBtn");
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->isVisible());
    // Far more taps than the limit allows lines.
    for (int tap = 0; tap < 1100 && scene() && !scene()->hasEnded(); ++tap)
        next();
    // The loop stops as soon as the scene ends or disappears, since next() needs a live scene. The
    // log line then proves that the 1000-line limit ended it.
    EXPECT_TRUE(scene() == nullptr || scene()->hasEnded());
    EXPECT_TRUE(log.contains("talk script data/talk/tuto.csv pattern 1: no end after 1000 lines"));
    stepSeconds(2.5f);
    EXPECT_EQ(harness->getRunningScene()->getName(), "Room");
}
