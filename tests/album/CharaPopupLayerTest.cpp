// The character popup: what it shows, the still rules, the voices in turn,
// unlocking the special voice and scene by a share, the listeners' lifetime,
// the still view, and the share texts.

#include <set>
#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/album/CharaPopupLayer.h"
#include "game/album/ShareTexts.h"
#include "game/app/LanguageManager.h"
#include "game/state/EventNames.h"
#include "tests/album/AlbumTestFixture.h"

namespace {

using Player = engine::RecordingAudioEngine::Player;

// Opens the popup of one character in a scene of its own and plays the outside world for it: taps
// through the harness, share results through post().
class CharaPopupLayerTest : public AlbumTest {
protected:
    // Searches by id, not by position. An unknown id records a failure and falls back to the first
    // character, so the list must not be empty. The reference points into data().characters and
    // does not outlive a relaunch.
    const Character& character(int id) {
        for (const Character& c : data().characters)
            if (c.getId() == id) return c;
        ADD_FAILURE() << "no character " << id;
        return data().characters.front();
    }
    // Replaces the popup held so far and lets half a second pass before the test taps anything.
    // The popup receives a pointer to the character in the current game state, so after relaunch()
    // a test opens a new one.
    CharaPopupLayer* open(int id) {
        popup_.reset(CharaPopupLayer::create(&character(id)));
        runWithLayer(popup_.get());
        harness->stepSeconds(0.5f);
        return popup_.get();
    }
    // Searches the popup opened last, so open() must have run. Looking the button up at each use
    // means a test holds no button of an earlier popup.
    engine::Button* button(std::string_view name) const {
        return engine::find<engine::Button>(popup_->getMainView(), name);
    }
    // Stands in for the result of a share: the tweetText route of the fixture only records the
    // request, so without this event a share stays pending.
    void post(std::string_view name) { engine::EventDispatcher::getInstance().dispatchCustomEvent(name); }

    /// Held, so a test may look at a popup after it removed itself.
    engine::RefPtr<CharaPopupLayer> popup_;
};

TEST_F(CharaPopupLayerTest, ThePopupShowsTheFigureNameAndDescriptionsInTheLanguageOfTheDevice) {
    for (const char* language : {"ja", "en"}) {
        // The language is switched before the popup is built, so each pass checks a popup created
        // in that language.
        useLanguage(language);
        open(5);
        engine::Node* panel = popup_->getMainView();
        EXPECT_EQ(engine::find<engine::Text>(panel, "ItemNameLabel")->getString(), character(5).getName());
        EXPECT_EQ(engine::find<engine::Text>(panel, "DescriptionTitle/DescriptionTitle2")->getString(),
                  LanguageManager::getString("description_album_2"));
        EXPECT_FLOAT_EQ(engine::find<engine::Text>(panel, "DescriptionText/DescriptionText3")->getLineHeight(), 30);
        engine::Node* container = engine::find(panel, "CharaContainer");
        ASSERT_EQ(container->getChildren().size(), 1u);
        EXPECT_FLOAT_EQ(container->getChildren().front()->getScale(), 0.86f);
        EXPECT_FALSE(engine::find<engine::Text>(panel, "CloseBtn/Label")->getString().empty());
    }
    EXPECT_EQ(screens().back(), "15CharaPopupLayer");

    useCharacters(2);
    // Replaces the table useCharacters has just written. The one row has an empty CharaName and an
    // empty Still, and the IconName column is absent. The popup must still open, with no figure
    // and a blank first description although Text1 holds A;B, and its voice button must work.
    writeContent(
        "data/characters.csv",
        "Id\tName\tSdName\tCharaName\tThumbnail\tText1\tText2\tText3\tSpecialVoice\tSpecialScene\tNormalVoice\tStill\n"
        "1\tHaru\tsd\t\tt.png\tA;B\tC\tD\tsv\tss.csv\tv1\t\n");
    relaunch();
    open(1);
    EXPECT_TRUE(engine::find(popup_->getMainView(), "CharaContainer")->getChildren().empty());
    EXPECT_EQ(engine::find<engine::Text>(popup_->getMainView(), "DescriptionText/DescriptionText1")->getString(), "");
    tap(button("VoiceBtn"));
    EXPECT_EQ(played(Player::Voice), std::vector<std::string>{"sounds/voice/v1.mp3"}) << "buttons still work";
}

TEST_F(CharaPopupLayerTest, TheStillIsHiddenUpToIdThreeAndLockedUntilSeenWhichAlsoBlocksLaterSpecialScenes) {
    // The lock is read from the colour even where the button is hidden: id 2 has a grey, invisible
    // still button, yet its scene can be shared. For id 5 only a 5 in doneStill counts; 4 and 6
    // change nothing.
    const struct {
        int id;
        std::vector<int> doneStill;
        bool stillVisible;
        bool stillLocked;
        bool sceneBlocked;
    } cases[] = {
        {2, {}, false, true, false},   // ids 1..3: never blocked by the still
        {5, {}, true, true, true},     // nothing seen yet
        {5, {4, 6}, true, true, true}, // another still seen
        {5, {5}, true, false, false},  // its still seen
    };
    for (const auto& c : cases) {
        data().doneStill = c.doneStill;
        // Both lists grow over the whole test, so they are emptied for each case to let the counts
        // below start at zero.
        messages.clear();
        shares.clear();
        open(c.id);
        engine::Button* still = button("StillBtn");
        EXPECT_EQ(still->isVisible(), c.stillVisible) << c.id;
        EXPECT_EQ(still->getColor() == (engine::Color3B{166, 166, 166}), c.stillLocked) << c.id;
        if (c.stillVisible) {
            // Drops the playbacks so far, so that the check for silence covers only the tap on the
            // still.
            audio->clear();
            tap(still);
            if (c.stillLocked) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_EQ(messages[0].title, LanguageManager::getString("title_locked_popup_album"));
                EXPECT_TRUE(played(Player::Effect).empty()) << "the locked still plays no sound";
                EXPECT_EQ(still->getColor(), (engine::Color3B{166, 166, 166})) << "grey for good";
            } else {
                EXPECT_NE(popup_->getChildByName("StillView"), nullptr);
                // An open still view takes the taps beside its save button, so it has to go before
                // the scene button can be tapped.
                popup_->removeChildByName("StillView");
            }
        }
        // A locked still has already left one message. With {5, {4, 6}} that message is cleared
        // here, and the tap on the scene button then adds one message of its own and no share.
        messages.clear();
        tap(button("SpSceneBtn"));
        EXPECT_EQ(messages.size(), c.sceneBlocked ? 1u : 0u) << c.id;
        EXPECT_EQ(shares.size(), c.sceneBlocked ? 0u : 1u) << c.id;
        // The locked picture stays in both outcomes, since a share that was merely started unlocks
        // nothing.
        EXPECT_EQ(button("SpSceneBtn")->getNormalTextureFile(), "images/album/btn_spscene2.png");
    }
}

TEST_F(CharaPopupLayerTest, NormalVoicesPlayInTurnAndEachOpeningStartsAtTheFirst) {
    useCharacters(3);
    open(2);
    // Character 2 has three voices, so the fourth tap shows the wrap from v2c back to v2a.
    for (int i = 0; i < 4; ++i)
        tap(button("VoiceBtn"));
    EXPECT_EQ(played(Player::Voice), (std::vector<std::string>{"sounds/voice/v2a.mp3", "sounds/voice/v2b.mp3",
                                                               "sounds/voice/v2c.mp3", "sounds/voice/v2a.mp3"}));
    audio->clear();
    // After four taps a position that was kept would continue with v2b, so hearing v2a shows that
    // the new popup counts from the start.
    open(2);
    tap(button("VoiceBtn"));
    EXPECT_EQ(played(Player::Voice), std::vector<std::string>{"sounds/voice/v2a.mp3"});
}

TEST_F(CharaPopupLayerTest, ASuccessfulVoiceShareUnlocksAtOnceAndIsKeptAfterARestart) {
    open(4);
    tap(button("SpVoiceBtn"));
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].kind, "VOICE");
    EXPECT_EQ(shares[0].text, share_texts::forCharacter("VOICE", 4, true));
    EXPECT_TRUE(data().specialVoiceHistory.empty()) << "nothing is unlocked before the share succeeded";
    EXPECT_EQ(button("SpVoiceBtn")->getNormalTextureFile(), "images/album/btn_spvoice2.png");

    // The popup is still open, so the button has to change its picture right here, without being
    // reopened.
    post(event_names::kTweetVoiceComplete);
    EXPECT_EQ(button("SpVoiceBtn")->getNormalTextureFile(), "images/album/btn_spvoice.png");
    EXPECT_EQ(data().specialVoiceHistory.at(4), "sp_voice_04");
    // Once unlocked, the same button plays the voice instead of asking for another share, so the
    // count of shares stays at one.
    tap(button("SpVoiceBtn"));
    EXPECT_EQ(played(Player::Voice).back(), "sounds/voice/sp_voice_04.mp3");
    EXPECT_EQ(shares.size(), 1u);

    // The test does not save anything itself; the entry can only be found again if the unlocking
    // wrote it to the store.
    relaunch();
    EXPECT_EQ(data().specialVoiceHistory.at(4), "sp_voice_04");
    open(4);
    EXPECT_EQ(button("SpVoiceBtn")->getNormalTextureFile(), "images/album/btn_spvoice.png");
}

TEST_F(CharaPopupLayerTest, ASceneShareRecordsTheSceneOnceAndThenPlaysIt) {
    // For ids above 3 the scene button is blocked until the character's still has been seen, so
    // the still is marked first.
    data().doneStill = {6};
    open(6);
    tap(button("SpSceneBtn"));
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].kind, "SCENE");
    post(event_names::kTweetSceneComplete);
    // A repeated result must not add a second entry. doneStory holds the path with its folder,
    // while specialSceneHistory holds the bare file name.
    post(event_names::kTweetSceneComplete);
    EXPECT_EQ(std::count(data().doneStory.begin(), data().doneStory.end(), "data/special/event_chara06.csv"), 1);
    EXPECT_EQ(data().specialSceneHistory.at(6), "event_chara06.csv");
    EXPECT_EQ(button("SpSceneBtn")->getNormalTextureFile(), "images/album/btn_spscene.png");
    tap(button("SpSceneBtn"));
    ASSERT_EQ(specialScenes.size(), 1u);
    EXPECT_EQ(specialScenes[0], std::make_pair(std::string("SPECIAL"), std::string("data/special/event_chara06.csv")));
}

TEST_F(CharaPopupLayerTest, ClosingBeforeTheResultOrBeingCoveredBySpecialSceneUnlocksNothing) {
    open(4);
    tap(button("SpVoiceBtn"));
    tap(button("CloseBtn"));
    EXPECT_TRUE(selfAdVisible);
    // Closing takes time; after half a second the popup has left its parent, and only popup_ lets
    // the test still ask it.
    harness->stepSeconds(0.5f);
    EXPECT_EQ(popup_->getParent(), nullptr);
    // The result of the first share arrives after the popup has gone and must find no listener
    // that would unlock the voice.
    post(event_names::kTweetVoiceComplete);
    EXPECT_TRUE(data().specialVoiceHistory.empty());

    // With the scene entered in the history by hand, the button plays it at once instead of asking
    // for a share.
    data().specialSceneHistory[4] = "event_chara04.csv";
    open(4);
    tap(button("VoiceBtn"));
    tap(button("SpSceneBtn"));
    harness->stepSeconds(2.5f);
    EXPECT_TRUE(audio->playing(Player::Voice).empty()) << "covering the album stops the voice";
    // The special scene was put on top of the album, so popping it brings back the scene with the
    // same popup.
    engine::Director::getInstance().popScene();
    harness->stepFrames(2);
    ASSERT_NE(popup_->getParent(), nullptr) << "the popup is still open";
    // Back on screen, the popup must not take a result for a share it did not start.
    post(event_names::kTweetVoiceComplete);
    EXPECT_TRUE(data().specialVoiceHistory.empty());
    EXPECT_EQ(button("SpVoiceBtn")->getNormalTextureFile(), "images/album/btn_spvoice2.png");
}

TEST_F(CharaPopupLayerTest, TheStillViewClosesOnATapBesideItsSaveButtonWhichSavesThePicture) {
    data().doneStill = {7};
    open(7);
    tap(button("StillBtn"));
    engine::Node* view = popup_->getChildByName("StillView");
    ASSERT_NE(view, nullptr);
    tap(view->getChildByName("StillSaveBtn"));
    EXPECT_EQ(savedImages, std::vector<std::string>{"res/images/still/7.png"});
    EXPECT_NE(popup_->getChildByName("StillView"), nullptr);
    // A point beside the save button. There is no widget to aim at, so the harness is called
    // directly and the frame is stepped by hand.
    harness->tapAt({200, 700});
    harness->stepFrames(1);
    EXPECT_EQ(popup_->getChildByName("StillView"), nullptr);
    EXPECT_NE(popup_->getParent(), nullptr) << "only the still view closes";

    // The icon the package brought, else the one shipped with the game.
    tap(button("IconDlBtn"));
    ASSERT_EQ(savedImages.size(), 2u);
    EXPECT_NE(savedImages[1].find("content/res/images/album/twiicon/tw07.png"), std::string::npos) << savedImages[1];
    // The popup is not reopened, so the second tap finds this file only because the path is chosen
    // at the time of the tap. Its content does not matter here, only that it exists.
    store.write("downloaded/images/album/twiicon/tw07.png", "png");
    tap(button("IconDlBtn"));
    ASSERT_EQ(savedImages.size(), 3u);
    EXPECT_NE(savedImages[2].find(store.path()), std::string::npos) << savedImages[2];
    EXPECT_NE(savedImages[2].find("/downloaded/images/album/twiicon/tw07.png"), std::string::npos);
}

TEST_F(CharaPopupLayerTest, EveryPersonalityHasFourDistinctShareTextsWithTheStoreLink) {
    std::set<std::string> seen;
    // 11 ids, 2 kinds and 2 languages give 44 texts. insert() reports false for a text already in
    // the set, so any repeat fails, even between languages or kinds.
    for (int id = 1; id <= 11; ++id) {
        for (const char* kind : {"VOICE", "SCENE"}) {
            for (bool japanese : {true, false}) {
                const std::string text = share_texts::forCharacter(kind, id, japanese);
                EXPECT_NE(text.find("\n\n##STORE_URL##\n\n#"), std::string::npos) << id << kind;
                EXPECT_TRUE(seen.insert(text).second) << id << kind;
            }
        }
    }
    // 0 and 12 lie just outside the valid range of 1 to 11; an id out of range yields an empty
    // text, and so does an unknown kind.
    for (int id : {0, 12, -1})
        EXPECT_EQ(share_texts::forCharacter("VOICE", id, true), "");
    EXPECT_EQ(share_texts::forCharacter("OTHER", 1, true), "");
    EXPECT_EQ(share_texts::forCharacter("VOICE", 1, false).find("##STORE_URL##") != std::string::npos, true);
}

TEST(AlbumPopupStrReplace, ReplacesEveryOccurrenceAndNeverLoops) {
    // In the second case each a becomes aa, which ends only if the search goes on behind the
    // inserted text. An empty search string leaves the text as it is, and an empty replacement
    // removes both semicolons of ";;".
    const struct {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"a;b;c", ";", "\r\n", "a\r\nb\r\nc"}, {"aa", "a", "aa", "aaaa"}, {"x", "", "y", "x"}, {";;", ";", "", ""}};
    for (const auto& c : cases) {
        std::string text = c.text;
        AlbumPopupLayer::strReplace(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

} // namespace
