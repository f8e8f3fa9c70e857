// Special scenes, login scenes and chapter replays, and the short scene that
// offers a rewarded video.

#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Sprite.h"
#include "game/script/MovieRecommendScene.h"
#include "game/script/SpecialScene.h"
#include "tests/script/ScriptLines.h"
#include "tests/script/ScriptTestFixture.h"

using script_lines::story;
using script_lines::StoryLine;

namespace {

// Serves both as the name of the written script and as the key of its entry in selectHistory, so
// the two must stay equal.
constexpr const char* kChapter = "data/story/replayed.csv";

std::string chapterWithThreeChoices() {
    return story({.id = 1, .text = "which?", .bgm = "story_calm.mp3"}) +
           story({.id = 2, .name = "select:3", .text = "one", .jump = 5, .bgm = "story_calm.mp3"}) +
           story({.id = 3, .name = "select:3", .text = "two", .jump = 5, .bgm = "story_calm.mp3"}) +
           story({.id = 4, .name = "select:3", .text = "three", .jump = 5, .bgm = "story_calm.mp3"}) +
           story({.id = 5, .text = "after"}) + story({.id = 6, .name = "END"});
}

} // namespace

class SpecialSceneTest : public ScriptSceneTest {
protected:
    void SetUp() override {
        ScriptSceneTest::SetUp();
        data().setTutorialNum(0);
    }
    /// The album stand-in, then the special scene pushed over it.
    SpecialScene* open(const std::string& mode, const std::string& file, const std::string& script) {
        // The script has to be on disk before createScene is called with its name.
        writeContent(file, script);
        engine::Scene* album = engine::Scene::create();
        album->setName("Album");
        harness->runScene(album);
        // Pushed rather than run, so the album stays beneath and can be recognised by its name
        // once the scene pops.
        engine::Director::getInstance().pushScene(SpecialScene::createScene(mode, file));
        harness->stepFrames(2);
        return scene();
    }
    SpecialScene* scene() const { return top<SpecialScene>(); }
    // A tap during the reveal only completes the line, so a second one is needed to advance. On a
    // line already fully shown, one tap is enough.
    void next() {
        if (scene()->getKit().isTyping()) tapScreen();
        tapScreen();
    }
};

TEST_F(SpecialSceneTest, AReplayOffersOnlyTheChoicesTakenBefore) {
    // The history holds line ids, not button numbers: 3 is the line of the second button, so only
    // that button may be usable.
    data().selectHistory[kChapter] = {3};
    open("ALBUM", kChapter, chapterWithThreeChoices());
    next();
    ChoicePopup* popup = scene()->getChoicePopup();
    ASSERT_NE(popup, nullptr);
    const struct {
        int index;
        bool usable;
    } buttons[] = {{1, false}, {2, true}, {3, false}};
    for (const auto& b : buttons) {
        EXPECT_EQ(popup->getButton(b.index)->isTouchEnabled(), b.usable) << b.index;
        EXPECT_EQ(popup->getButton(b.index)->getOpacity(), b.usable ? 255 : 128) << b.index;
    }
    // A new popup ignores taps for a moment. Waiting it out makes sure that the refusal on the
    // next line comes from the disabled button and not from that delay.
    stepSeconds(0.5f);
    harness->tapAt(harness->centreOf(*popup->getButton(1))); // not taken before: nothing happens
    EXPECT_FALSE(scene()->isChoiceTaken());
    harness->tapAt(harness->centreOf(*popup->getButton(2)));
    stepSeconds(0.5f);
    EXPECT_EQ(scene()->getKit().getDescriptionLabel()->getString(), "after");
    EXPECT_EQ(data().selectHistory[kChapter], std::vector<int>{3}) << "a replay adds nothing to the history";
}

TEST_F(SpecialSceneTest, AReplayWithNoRecordedChoiceRecordsAnEmptyEntryAndStillOffersAWayOn) {
    ASSERT_EQ(data().selectHistory.count(kChapter), 0u);
    open("ALBUM", kChapter, chapterWithThreeChoices());
    next();
    ChoicePopup* popup = scene()->getChoicePopup();
    ASSERT_NE(popup, nullptr);
    // The count is checked before the entry is read, because operator[] would itself create a
    // missing entry and hide a scene that recorded none.
    EXPECT_EQ(data().selectHistory.count(kChapter), 1u);
    EXPECT_TRUE(data().selectHistory[kChapter].empty());
    EXPECT_TRUE(popup->getButton(1)->isTouchEnabled());
    stepSeconds(0.5f);
    harness->tapAt(harness->centreOf(*popup->getButton(3)));
    stepSeconds(0.5f);
    EXPECT_EQ(scene()->getKit().getDescriptionLabel()->getString(), "after");
}

TEST_F(SpecialSceneTest, EmptyMusicNamesKeepTheMusicAndTheEndPopsBackOnceRecorded) {
    const std::string file = "data/special/event_test.csv";
    // The file is already listed as done before it is played, so the count of 1 at the end proves
    // that finishing it again adds no duplicate.
    data().doneStory.push_back(file);
    open("SPECIAL", file,
         story({.id = 1, .text = "a", .bgm = "special.mp3"}) + story({.id = 2, .text = "b"}) +
             story({.id = 3, .name = "END\r"}) + story({.id = 4, .name = "END"}));
    next();
    const auto music = played(engine::RecordingAudioEngine::Player::Music);
    EXPECT_EQ(music, std::vector<std::string>{"sounds/bgm/special.mp3"});
    next(); // "END\r" is not an end here: it is shown as a speaker line
    EXPECT_FALSE(scene()->hasEnded());
    next();
    stepSeconds(2.5f);
    EXPECT_EQ(harness->getRunningScene()->getName(), "Album");
    EXPECT_EQ(std::count(data().doneStory.begin(), data().doneStory.end(), file), 1);
}

TEST_F(SpecialSceneTest, AnAlbumsSceneCanBeLeftByItsBackButtonOrEscapeMidScript) {
    enum class Leave { BackButton, Escape };
    const struct {
        const char* mode;
        Leave how;
    } cases[] = {{"ALBUM", Leave::BackButton}, {"ALBUM", Leave::Escape}, {"SPECIAL", Leave::Escape}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.how == Leave::Escape ? " by Escape" : " by its button"));
        // Each case gets a new harness, so no scene of the previous round is left under the next
        // album.
        harness.emplace();
        const std::string file = std::string("data/special/left_") + c.mode + ".csv";
        open(c.mode, file, chapterWithThreeChoices());
        next(); // the choice shows: leaving works over it too
        ASSERT_NE(scene()->getChoicePopup(), nullptr);
        // The button is looked up on the scene itself here, whereas the login case below finds it
        // in the main view.
        auto* back = dynamic_cast<engine::Button*>(scene()->getChildByName("BackBtn"));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isVisible());
        if (c.how == Leave::BackButton) {
            harness->tapAt(harness->centreOf(*back));
        } else {
            engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
        }
        EXPECT_TRUE(scene()->hasEnded());
        stepSeconds(2.5f);
        EXPECT_EQ(harness->getRunningScene()->getName(), "Album");
        EXPECT_EQ(std::count(data().doneStory.begin(), data().doneStory.end(), file), 0) << "not seen to its end";
    }
}

// A login scene hides its back button and also ignores the back command, so the Escape path needs
// its own check beside the visibility.
TEST_F(SpecialSceneTest, ALoginSceneHasNoWayOutButItsEnd) {
    open("LOGIN", "data/special/login_test.csv", story({.id = 1, .text = "hello"}) + story({.id = 2, .name = "END"}));
    EXPECT_FALSE(scene()->getMainView()->getChildByName("BackBtn")->isVisible());
    engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
    EXPECT_FALSE(scene()->hasEnded());
}

TEST_F(SpecialSceneTest, ALoginSceneEndsInANewRoom) {
    // Jump -1 on the only line ends the scene as soon as that line is reached, so no tap is sent;
    // the wait covers the change to the room.
    open("LOGIN", "data/special/login_test.csv", story({.id = 1, .text = "hello", .jump = -1}));
    stepSeconds(2.5f);
    EXPECT_EQ(roomsBuilt, 1);
    EXPECT_EQ(harness->getRunningScene()->getName(), "Room");
    EXPECT_EQ(data().doneStory.back(), "data/special/login_test.csv");
}

class MovieRecommendSceneTest : public ScriptSceneTest {
protected:
    MovieRecommendScene* open(const std::string& script) {
        // Flow 1 goes with the movie_01 script written below; the two have to change together.
        data().setCurrentFlow(1);
        writeContent("data/movie/movie_01.csv", script);
        harness->runScene(MovieRecommendScene::createScene());
        return scene();
    }
    MovieRecommendScene* scene() const { return top<MovieRecommendScene>(); }
};

TEST_F(MovieRecommendSceneTest, AFirstLineWithJumpMinusOneShowsTheOfferAtOnce) {
    open(story({.id = 1, .name = "ハル", .text = "never shown", .jump = -1}));
    ASSERT_NE(scene()->getPopup(), nullptr);
    EXPECT_EQ(data().getStoryIndex(), 2);
    EXPECT_EQ(scene()->getKit().getDescriptionLabel()->getString(), "");
    tapScreen();
    EXPECT_TRUE(scene()->getKit().isInputLocked());
}

TEST_F(MovieRecommendSceneTest, TheOfferShowsTheFaceOfThePersonalityBeingRaised) {
    open(story({.id = 1, .name = "ハル", .text = "never shown", .jump = -1}));
    ASSERT_NE(scene()->getPopup(), nullptr);
    auto* chara = engine::find<engine::Sprite>(scene()->getPopup()->getPanel(), "chara");
    ASSERT_NE(chara, nullptr);
    EXPECT_EQ(chara->getTextureFile(), "images/character/chara01/popup_play.png");
    EXPECT_GT(chara->getContentSize().width, 0);
}

TEST_F(MovieRecommendSceneTest, LinesPlayThenTheOfferAndItsAnswersReturnToTheRoom) {
    const struct {
        bool accept;
        bool videoFlag;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        // Both answers run in one test on the same data, so the room count and the two flags are
        // put back before each round.
        roomsBuilt = 0;
        data().setInterstitial(true);
        data().setNeedShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene(false);
        open(story({.id = 1, .name = "ハル", .text = "one"}) + story({.id = 2, .text = "two"}) +
             story({.id = 3, .name = "END"}));
        EXPECT_EQ(scene()->getKit().getDescriptionLabel()->getString(), "one");
        tapScreen();
        tapScreen();
        EXPECT_EQ(scene()->getKit().getDescriptionLabel()->getString(), "two");
        tapScreen();
        tapScreen();
        MovieRecommendPopup* popup = scene()->getPopup();
        ASSERT_NE(popup, nullptr);
        stepSeconds(0.5f);
        engine::Node* button = popup->getPanel()->getChildByName(c.accept ? "PositiveBtn" : "NegativeBtn");
        ASSERT_NE(button, nullptr);
        // Sliding off the button cancels the touch: nothing happens.
        auto& touches = engine::TouchDispatcher::getInstance();
        // The touch starts on the button but ends in a corner at (5, 5), so it must not count as
        // an answer and no room may be built yet.
        touches.touchBegan(harness->centreOf(*button));
        touches.touchEnded(engine::Vec2{5, 5});
        harness->stepFrames(1);
        EXPECT_EQ(roomsBuilt, 0);
        harness->tapAt(harness->centreOf(*button));
        stepSeconds(2.5f);
        EXPECT_EQ(roomsBuilt, 1);
        // Accepting raises the video flag and clears the interstitial one; declining leaves both
        // as they were set above, false and true.
        EXPECT_EQ(data().needShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene(), c.videoFlag);
        EXPECT_EQ(data().getInterstitial(), !c.accept);
    }
}
