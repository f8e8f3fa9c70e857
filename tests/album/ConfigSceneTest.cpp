// The settings: switches shown from and stored to the game state, music
// that follows its switch at once, the player's name, the links and the way
// back to the room.

#include <string>

#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/Button.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/album/ConfigScene.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/LanguageManager.h"
#include "game/state/DataManagerTesting.h"
#include "tests/album/AlbumTestFixture.h"

namespace {

class ConfigSceneTest : public AlbumTest {
protected:
    // Builds a new settings scene and makes it the running one. config_ is a plain pointer into
    // that scene, so it follows the latest call, and pointers to widgets of an earlier scene
    // should not be used after it.
    ConfigScene* enter() {
        engine::Scene* scene = ConfigScene::createScene();
        config_ = dynamic_cast<ConfigScene*>(scene->getChildren().front());
        harness->runScene(scene);
        return config_;
    }
    engine::Button* button(std::string_view path) const {
        return engine::find<engine::Button>(config_->getMainView(), path);
    }
    /// "on" when the switch shows on (its OnBtn is the dimmed, untouchable side), "off" for the reverse.
    std::string shown(const std::string& row) const {
        engine::Button* on = button(row + "/OnBtn");
        engine::Button* off = button(row + "/OffBtn");
        if (!on->isBright() && !on->isTouchEnabled() && off->isBright() && off->isTouchEnabled()) return "on";
        if (on->isBright() && on->isTouchEnabled() && !off->isBright() && !off->isTouchEnabled()) return "off";
        return "mixed";
    }
    /// The switches as the next launch of a game that was saved once reads them back from the store.
    void reloadState() {
        // Saves first and then drops the singleton, so the next data() call has to read the values
        // from the store and cannot answer from memory.
        data().writeSaveData();
        DataManagerTesting::resetInstance();
    }

    ConfigScene* config_ = nullptr;
};

// The music is started while its switch is off, so it plays at volume 0. Tapping the on side has
// to raise the volume without a new play call, and the reload then shows that the choice was
// stored.
TEST_F(ConfigSceneTest, MusicOffShowsDimmedOffAndTappingOnResumesTheMusicAtOnceAndStoresIt) {
    data().setSoundConfig("Bgm", false);
    CustomAudioManager::getInstance().play("Bgm", "main.mp3");
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    enter();
    EXPECT_EQ(shown("Sound/Bgm"), "off");
    tap(button("Sound/Bgm/OffBtn"));
    EXPECT_EQ(shown("Sound/Bgm"), "off") << "the set side takes no touches";
    tap(button("Sound/Bgm/OnBtn"));
    EXPECT_EQ(shown("Sound/Bgm"), "on");
    EXPECT_GT(audio->getBackgroundMusicVolume(), 0.0f);
    reloadState();
    EXPECT_TRUE(data().getSoundConfig("Bgm"));
}

// Switches the rows off one after another and checks the whole table each time. After the third
// row, Voice, Bgm and Se must read off while Talk and Movie still read on.
TEST_F(ConfigSceneTest, EverySwitchSwapsAndStoresOnlyItsOwnValue) {
    const struct {
        const char* row;
        const char* channel;
        bool sound;
    } rows[] = {{"Sound/Voice", "Voice", true},
                {"Sound/Bgm", "Bgm", true},
                {"Sound/Se", "Se", true},
                {"Push/Talk", "Talk", false},
                {"Push/Movie", "Movie", false}};
    enter();
    for (const auto& r : rows)
        EXPECT_EQ(shown(r.row), "on") << r.row;
    for (const auto& r : rows) {
        tap(button(std::string(r.row) + "/OffBtn"));
        EXPECT_EQ(shown(r.row), "off") << r.row;
        // The scene stays up while the game state is rebuilt beneath it, so the next tap has to
        // reach the new DataManager and keep the values already stored.
        reloadState();
        EXPECT_FALSE(r.sound ? data().getSoundConfig(r.channel) : data().getPushConfig(r.channel)) << r.row;
        for (const auto& other : rows) {
            // Rows before the current one were switched off in earlier rounds. The loop stops at
            // the current row, compared by address, and the next loop covers the rows after it.
            if (&other == &r) break;
            EXPECT_FALSE(other.sound ? data().getSoundConfig(other.channel) : data().getPushConfig(other.channel));
        }
        for (const auto* other = &r + 1; other != std::end(rows); ++other)
            EXPECT_TRUE(other->sound ? data().getSoundConfig(other->channel) : data().getPushConfig(other->channel))
                << r.row << " changed " << other->row;
    }
}

TEST_F(ConfigSceneTest, TheVideoRowShowsTheStoredMovieSettingIndependentlyOfTheTalkRow) {
    // Two opposite pairs, so a video row that showed the talk setting would be wrong in both
    // rounds.
    for (const auto& [talk, movie] : {std::pair{true, false}, std::pair{false, true}}) {
        data().setPushConfig("Talk", talk);
        data().setPushConfig("Movie", movie);
        // Entered anew in each round, after the settings are changed, so that the switches are
        // built from the new values.
        enter();
        EXPECT_EQ(shown("Push/Talk"), talk ? "on" : "off");
        EXPECT_EQ(shown("Push/Movie"), movie ? "on" : "off");
    }
}

TEST_F(ConfigSceneTest, AnEmptyNameIsRefusedAndTenCharactersAreStoredAndShownOnReentry) {
    engine::KeyValueStore::getInstance().setStringForKey("YourName", "ハル好き");
    enter();
    engine::EditBox* box = config_->getNameEditBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "NameEditBox");
    EXPECT_EQ(box->getText(), "ハル好き");
    EXPECT_EQ(box->getMaxLength(), 10);

    // An empty name brings up the failure message and leaves the stored name as it was.
    box->setText("");
    tap(button("Name/NameChangeBtn"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, LanguageManager::getString("content_your_name_config_scene_fail"));
    EXPECT_EQ(messages[0].title, LanguageManager::getString("title_your_name_config_scene_fail"));
    EXPECT_EQ(storedString("YourName"), "ハル好き");

    box->beginEditing();
    // Eleven characters go into an empty box and the last is dropped. The limit counts characters,
    // not bytes: each of these takes three bytes in UTF-8.
    box->insertText("あいうえおかきくけこさ");
    EXPECT_EQ(box->getText(), "あいうえおかきくけこ") << "the box keeps 10 characters";
    box->confirm();
    tap(button("Name/NameChangeBtn"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].title, LanguageManager::getString("title_your_name_config_scene_finish"));
    EXPECT_EQ(storedString("YourName"), "あいうえおかきくけこ");
    const auto events = analytics->events();
    // Stops the test here when nothing was logged, because back() on an empty list is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().action, "NameChangeBtn");
    EXPECT_EQ(events.back().label, "あいうえおかきくけこ");

    enter();
    EXPECT_EQ(config_->getNameEditBox()->getText(), "あいうえおかきくけこ");
}

TEST_F(ConfigSceneTest, ANameWithACharacterNoShippedFontDrawsIsRefusedWithItsMessage) {
    engine::KeyValueStore::getInstance().setStringForKey("YourName", "ハル好き");
    enter();
    engine::EditBox* box = config_->getNameEditBox();
    ASSERT_NE(box, nullptr);
    // Three characters, well within the limit of ten, so the length cannot be what refuses this
    // name.
    box->setText("ハル\xF0\x9F\x8E\x89"); // an emoji: no font of the game has it
    tap(button("Name/NameChangeBtn"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, LanguageManager::getString("content_your_name_undrawable"));
    EXPECT_EQ(messages[0].title, LanguageManager::getString("title_your_name_undrawable"));
    EXPECT_EQ(storedString("YourName"), "ハル好き");
}

TEST_F(ConfigSceneTest, EscapeLeadsBackToTheRoom) {
    enter();
    engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
    EXPECT_EQ(roomsBuilt, 1);
    // The room is counted as soon as the key arrives, but its scene is the running one only after
    // the two-second fade.
    harness->stepSeconds(2.1f);
    EXPECT_EQ(harness->getRunningScene()->getName(), "Room");
}

TEST_F(ConfigSceneTest, WithNoStoredNameThePlaceholderShowsInEitherLanguage) {
    for (const char* language : {"ja", "en"}) {
        useLanguage(language);
        enter();
        EXPECT_EQ(config_->getNameEditBox()->getText(), "");
        EXPECT_EQ(config_->getNameEditBox()->getPlaceHolder(), LanguageManager::getString("placeholder_name"));
        // Without this check, a text missing from the language file could make both sides of the
        // comparison above empty and still pass.
        EXPECT_FALSE(config_->getNameEditBox()->getPlaceHolder().empty());
        auto* title = engine::find<engine::Text>(config_->getMainView(), "Sound/SoundBg/font_title_name_2");
        EXPECT_EQ(title->getString(), LanguageManager::getString("font_title_name_config_sence_2"));
        auto* subtitle = engine::find<engine::Text>(config_->getMainView(), "Push/PushBg/font_subtitle_1");
        EXPECT_FLOAT_EQ(subtitle->getFontSize(), 20);
    }
}

// Leaves through the button and then sends the back key while the fade is still running. The room
// count has to stay at 1, and the self ad has to be hidden before any time is stepped for the
// fade.
TEST_F(ConfigSceneTest, LinksOpenInTheBrowserAndBackLeadsToANewRoomWhileTheSelfAdFollowsTheScene) {
    enter();
    EXPECT_EQ(selfAdShown, 1);
    EXPECT_EQ(screens(), std::vector<std::string>{"11ConfigScene"});
    ASSERT_NE(config_->getChildByName("SelfAd"), nullptr);
    tap(button("RuleBtn"));
    tap(button("TwBtn"));
    ASSERT_EQ(openedUrls.size(), 2u);
    // Compares the two links only with each other, so their addresses may change without touching
    // this test.
    EXPECT_NE(openedUrls[0], openedUrls[1]);
    tap(button("BackBtn"));
    EXPECT_EQ(roomsBuilt, 1);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
    EXPECT_EQ(roomsBuilt, 1) << "a settings scene on its way out takes no key";
    EXPECT_FALSE(selfAdVisible) << "hidden as the settings start to go";
    harness->stepSeconds(2.1f);
    EXPECT_EQ(harness->getRunningScene()->getName(), "Room");
}

} // namespace
