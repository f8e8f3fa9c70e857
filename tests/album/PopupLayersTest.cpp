// The popups other screens lay over themselves: texts in both languages,
// "In"/"Out", the positive button working once, the actions, modality.

#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/Button.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/album/MovieFinishPopupLayer.h"
#include "game/album/MoviePopupLayer.h"
#include "game/album/ReviewPopupLayer.h"
#include "game/album/StoryPopupLayer.h"
#include "game/album/VoicePopupLayer.h"
#include "game/app/LanguageManager.h"
#include "tests/album/AlbumTestFixture.h"

namespace {

using Player = engine::RecordingAudioEngine::Player;

// Looks a label up by its slash-separated path and gives "<missing>" when there is none, so a
// wrong path fails as a readable comparison and stays distinct from a label whose text is empty.
std::string textAt(engine::Node* root, std::string_view path) {
    auto* text = engine::find<engine::Text>(root, path);
    return text ? text->getString() : "<missing>";
}

class PopupLayersTest : public AlbumTest {
protected:
    /// The popup's layer on a running scene that also holds a button below it counting taps.
    template <class Popup> Popup* show(Popup* popup) {
        // Each call builds a new button, so below_ refers to the one in the latest scene;
        // tapsBelow is not reset and goes on counting over several calls.
        below_ = engine::Button::create("images/popup/btn_ok.png");
        below_->setPosition(375, 1250);
        below_->addTouchEventListener([this](engine::Widget*, engine::TouchEventType type) {
            if (type == engine::TouchEventType::Ended) ++tapsBelow;
        });
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(below_);
        // The high order puts the popup over the button, which was added with the default order.
        scene->addChild(popup, 10000);
        harness->runScene(scene);
        // Replaces the popup held before. A pointer from an earlier show() must not be used after
        // the next one, unless the test retained it itself.
        shown_.reset(popup);
        return popup;
    }
    // A popup that removed itself has no parent. The question can only be asked because shown_
    // keeps the object alive.
    bool onScreen(engine::Node* popup) const { return popup->getParent() != nullptr; }

    engine::Button* below_ = nullptr;
    /// Held, so a test may look at a popup after it removed itself.
    engine::RefPtr<engine::Node> shown_;
    int tapsBelow = 0;
};

// The popups are never put on a scene here: creating them is enough to set the texts and to log
// the screen. The log is emptied for each language, so each pass compares only its own three
// entries, in the order of the table.
TEST_F(PopupLayersTest, EachPopupShowsItsTextsInBothLanguagesAndLogsItsOwnScreen) {
    for (const char* language : {"ja", "en"}) {
        // Has to come before the table, whose initialisers create the popups and with them their
        // texts.
        useLanguage(language);
        analytics->entries.clear();
        struct Case {
            CommonPopupLayer* popup;
            // The name has the form of a typeid name under the Itanium C++ ABI: the length, then
            // the class name. "MoviePopupLayer" has 15 letters, hence "15MoviePopupLayer".
            const char* screen;
            const char* description;
            const char* negative;
            const char* positive;
            bool lineHidden;
        } cases[] = {
            {MoviePopupLayer::create(), "15MoviePopupLayer", "popup_movie_1", "cancel_btn", "watch_btn", false},
            {StoryPopupLayer::create("data/story/story_00.csv"), "15StoryPopupLayer", "description_diary", "back_btn",
             "yes_btn", true},
            {VoicePopupLayer::create("freetalk"), "15VoicePopupLayer", "description_story", "back_btn", "yes_btn",
             true},
        };
        std::vector<std::string> expectedScreens;
        for (const Case& c : cases) {
            ASSERT_NE(c.popup, nullptr);
            engine::Node* panel = c.popup->getMainView();
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->getName(), "Bg");
            EXPECT_EQ(textAt(panel, "DescriptionLabel"), LanguageManager::getString(c.description)) << c.screen;
            // The comparison above would also hold if both sides were empty, so the text is
            // checked to be there at all.
            EXPECT_FALSE(textAt(panel, "DescriptionLabel").empty()) << c.screen;
            EXPECT_FLOAT_EQ(engine::find<engine::Text>(panel, "DescriptionLabel")->getLineHeight(), 50);
            EXPECT_EQ(textAt(panel, "NegativeBtn/NegativeBtnLabel"), LanguageManager::getString(c.negative));
            EXPECT_EQ(textAt(panel, "PositiveBtn/PositiveBtnLabel"), LanguageManager::getString(c.positive));
            // Of the three, the video popup alone shows this line; for the other two lineHidden is
            // true and the node must exist but be invisible.
            EXPECT_EQ(engine::find(panel, "linecover")->isVisible(), !c.lineHidden) << c.screen;
            expectedScreens.emplace_back(c.screen);
        }
        EXPECT_EQ(screens(), expectedScreens) << language;
    }
    // English is still selected after the loop. A literal is compared once, because the checks
    // above take both sides from the same table and would not notice a wrong language.
    EXPECT_EQ(LanguageManager::getString("watch_btn"), "Watch");
}

TEST_F(PopupLayersTest, TheStoryPopupsBackButtonPlaysOutAndStartsNoChapter) {
    StoryPopupLayer* popup = show(StoryPopupLayer::create("data/story/story_01.csv"));
    // Gives "In" time to play before the button is tapped.
    harness->stepSeconds(0.5f);
    tap(popup->getNegativeButton());
    // Closing has two stages: the popup first counts as dismissing while it is still in the tree,
    // and leaves its parent when "Out" has ended, within the next half second.
    EXPECT_TRUE(popup->isDismissing());
    EXPECT_TRUE(onScreen(popup)) << "Out plays before the popup goes";
    harness->stepSeconds(0.5f);
    EXPECT_FALSE(onScreen(popup));
    EXPECT_TRUE(specialScenes.empty());
}

TEST_F(PopupLayersTest, TheStoryPopupsYesTappedTwiceStartsTheChapterOnceAndGoesASecondLater) {
    StoryPopupLayer* popup = show(StoryPopupLayer::create("data/story/story_01.csv"));
    // A reference of the test's own, given back at the end, so that the popup can be read after it
    // has left the scene.
    popup->retain();
    harness->stepSeconds(0.5f);
    engine::Button* yes = popup->getPositiveButton();
    tap(yes);
    // The first tap switches the button off, so this one must not add a second entry to
    // specialScenes.
    tap(yes);
    ASSERT_EQ(specialScenes.size(), 1u);
    // The path given to create() reaches the scene change unaltered, together with the name
    // "ALBUM".
    EXPECT_EQ(specialScenes[0], std::make_pair(std::string("ALBUM"), std::string("data/story/story_01.csv")));
    EXPECT_FALSE(yes->isTouchEnabled());
    EXPECT_FALSE(popup->isDismissing()) << "no Out: it goes under the fade";
    // Slightly more than the one second after which the popup goes, so the check does not sit on
    // the boundary.
    harness->stepSeconds(1.1f);
    EXPECT_FALSE(onScreen(popup));
    popup->release();
}

TEST_F(PopupLayersTest, TheFreeTalkPopupPlaysTheVoiceOnlyWhenVoicesAreOnAndClosesEitherWay) {
    for (bool voicesOn : {true, false}) {
        data().setSoundConfig("Voice", voicesOn);
        // Drops the playback of the pass before; otherwise the pass with voices off would still
        // find freetalk.mp3.
        audio->clear();
        VoicePopupLayer* popup = show(VoicePopupLayer::create("freetalk"));
        harness->stepSeconds(0.5f);
        tap(popup->getPositiveButton());
        tap(popup->getPositiveButton());
        // One entry at most despite two taps: the name "freetalk" becomes a path with folder and
        // extension when voices are on, and nothing is played when they are off.
        const std::vector<std::string> expected =
            voicesOn ? std::vector<std::string>{"sounds/voice/freetalk.mp3"} : std::vector<std::string>{};
        EXPECT_EQ(played(Player::Voice), expected) << voicesOn;
        EXPECT_TRUE(popup->isDismissing());
        harness->stepSeconds(0.5f);
        EXPECT_FALSE(onScreen(popup));
    }
}

TEST_F(PopupLayersTest, TheVideoPopupStartsTheVideoOnceAndGoesAtOnceWithoutOut) {
    MoviePopupLayer* popup = show(MoviePopupLayer::create());
    popup->retain();
    harness->stepSeconds(0.5f);
    engine::Button* watch = popup->getPositiveButton();
    tap(watch);
    EXPECT_EQ(videosShown, 1);
    // No time is stepped after the tap, so the popup must have left during the tap itself;
    // isDismissing() staying false shows that it did not go by way of "Out".
    EXPECT_FALSE(onScreen(popup));
    EXPECT_FALSE(popup->isDismissing());
    popup->release();
}

TEST_F(PopupLayersTest, TapsBesideAPanelNeverReachTheScreenBelow) {
    MoviePopupLayer* popup = show(MoviePopupLayer::create());
    harness->stepSeconds(0.5f);
    // The tap lands on the button's place beside the panel. It must neither reach the button nor
    // close the popup.
    tap(below_);
    EXPECT_EQ(tapsBelow, 0);
    EXPECT_TRUE(onScreen(popup));
    popup->removeLayer();
    harness->stepSeconds(0.5f);
    // The same tap now counts, which proves that the button could be hit and that the zero before
    // was the popup's doing.
    tap(below_);
    EXPECT_EQ(tapsBelow, 1) << "the screen takes taps again once the popup is gone";
}

TEST_F(PopupLayersTest, EscapeClosesEachPopupWithOutAsItsNegativeButtonDoes) {
    // Gives the review popup some state to lose, so the last check can tell closing from
    // reviewing.
    data().setReviewFlg(true);
    data().setReviewPoint({"Login7"});
    engine::ModalLayer* popups[] = {MoviePopupLayer::create(), StoryPopupLayer::create("data/story/story_01.csv"),
                                    VoicePopupLayer::create("freetalk"), MovieFinishPopupLayer::create(),
                                    ReviewPopupLayer::create()};
    for (engine::ModalLayer* popup : popups) {
        show(popup);
        harness->stepSeconds(0.5f);
        // Sends the back command through the dispatcher instead of tapping, so the popup on screen
        // has to be listening for it.
        engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
        EXPECT_TRUE(popup->isDismissing()) << popup->getTypeName();
        harness->stepSeconds(0.5f);
        EXPECT_FALSE(onScreen(popup)) << popup->getTypeName();
    }
    // No positive action may have run for any of the five: no video, no chapter, no page opened,
    // and the review point still stored.
    EXPECT_EQ(videosShown, 0);
    EXPECT_TRUE(specialScenes.empty());
    EXPECT_TRUE(openedUrls.empty());
    EXPECT_EQ(data().getReviewPoint(), std::vector<std::string>{"Login7"});
}

TEST_F(PopupLayersTest, TheThanksAfterAVideoShrinksItsSecondLineOnlyOutsideJapanese) {
    for (const auto& [language, size] : {std::pair<const char*, float>{"ja", 30}, {"en", 28}}) {
        useLanguage(language);
        MovieFinishPopupLayer* popup = show(MovieFinishPopupLayer::create());
        // Here the main view holds "Bg" as a child, whereas in the popups with two buttons tested
        // above the main view is "Bg" itself.
        engine::Node* panel = engine::find(popup->getMainView(), "Bg");
        EXPECT_EQ(textAt(panel, "DescriptionLabel"), LanguageManager::getString("popup_movie_3"));
        EXPECT_EQ(textAt(panel, "DescriptionLabel_0"), LanguageManager::getString("popup_movie_4"));
        EXPECT_FLOAT_EQ(engine::find<engine::Text>(panel, "DescriptionLabel_0")->getFontSize(), size) << language;
        // Unlike those popups, this one logs no screen.
        EXPECT_TRUE(screens().empty());
        harness->stepSeconds(0.5f);
        tap(engine::find(panel, "PositiveBtn"));
        EXPECT_TRUE(popup->isDismissing());
        harness->stepSeconds(0.5f);
        EXPECT_FALSE(onScreen(popup));
    }
}

TEST_F(PopupLayersTest, ReviewingClearsEveryPointForGoodWhileLaterKeepsThePointsNotYetReached) {
    data().setReviewFlg(true);
    data().setReviewPoint({"Login3", "Login7"});
    ReviewPopupLayer* later = show(ReviewPopupLayer::create());
    EXPECT_EQ(textAt(later->getMainView(), "CloseBtn/Label_0"), LanguageManager::getString("refuse_btn"));
    EXPECT_EQ(textAt(later->getMainView(), "OkBtn/Label"), LanguageManager::getString("review_btn"));
    harness->stepSeconds(0.5f);
    tap(engine::find(later->getMainView(), "CloseBtn"));
    // Both answers clear the flag; they differ in the points, which "later" leaves as they were.
    EXPECT_FALSE(data().getReviewFlg());
    EXPECT_EQ(data().getReviewPoint(), (std::vector<std::string>{"Login3", "Login7"}));
    EXPECT_TRUE(openedUrls.empty());

    // The first popup cleared the flag, so it is set again for the second answer.
    data().setReviewFlg(true);
    ReviewPopupLayer* review = show(ReviewPopupLayer::create());
    review->retain();
    harness->stepSeconds(0.5f);
    tap(engine::find(review->getMainView(), "OkBtn"));
    EXPECT_FALSE(data().getReviewFlg());
    EXPECT_TRUE(data().getReviewPoint().empty());
    ASSERT_EQ(openedUrls.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(openedUrls[0].rfind("https://", 0), 0u);
    EXPECT_FALSE(onScreen(review)) << "goes at once, without Out";
    review->release();
}

} // namespace
