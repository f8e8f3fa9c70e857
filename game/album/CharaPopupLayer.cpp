/*
 * Builds the popup for one character and wires its buttons by what DataManager records as
 * unlocked. create() runs initWithCharacter(), which loads the layout, fills in captions, figure
 * and texts, and then gives each button its action. A locked special voice or scene button offers
 * a share text through tweet() instead of playing. When a completion event arrives, the matching
 * unlock method records the name in DataManager, saves, and gives the same button its play action.
 * The unlock state is read while the popup is built, so a still unlocked later shows only in a new
 * popup.
 */
#include "game/album/CharaPopupLayer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/album/AlbumConfig.h"
#include "game/album/ShareTexts.h"
#include "game/app/LanguageManager.h"
#include "game/app/ScreenFlow.h"
#include "game/state/DataManager.h"
#include "game/state/EventNames.h"

namespace {

namespace cfg = album_config;

// 166 of 255 is a neutral grey at about 65 percent.
constexpr engine::Color3B kLockedTint{166, 166, 166};

/// Button captions the layout leaves to the language files: path under the panel and string key.
constexpr std::pair<const char*, const char*> kCaptions[] = {
    {"VoiceBtn/Label", "album_voice_btn"},     {"StillBtn/Label", "album_still_btn"},
    {"IconDlBtn/Label", "album_icon_btn"},     {"SpVoiceBtn/Label", "album_spvoice_btn"},
    {"SpSceneBtn/Label", "album_spscene_btn"}, {"CloseBtn/Label", "album_close_btn"}};

// The still is stored as text in the character but as a number in doneStill, so "12" is converted
// to 12 before the search. A character without a still counts as locked here; callers that need to
// tell the two cases apart must test getStill() themselves, as wireSpecialScene() does.
bool stillUnlocked(const Character& character) {
    const std::vector<int>& done = DataManager::getInstance().doneStill;
    if (done.empty() || character.getStill().empty()) return false;
    const int still = std::atoi(character.getStill().c_str());
    return std::find(done.begin(), done.end(), still) != done.end();
}

// Searches the values, not the keys. The unlock methods store under the character's id, but a name
// found under any id counts, so characters sharing a voice or scene name share its unlock.
bool hasValue(const std::map<int, std::string>& history, const std::string& name) {
    return std::any_of(history.begin(), history.end(), [&](const auto& entry) { return entry.second == name; });
}

void showLockedMessage() {
    engine::MessageBox::show(LanguageManager::getString("content_locked_popup_album"),
                             LanguageManager::getString("title_locked_popup_album"));
}

void setTextures(engine::Button* button, std::string_view picture) {
    // Both states get the same picture; changing only the normal one would let the old picture
    // flash up on a press.
    if (!button) return;
    button->loadTextureNormal(std::string(picture));
    button->loadTexturePressed(std::string(picture));
}

/// The locked still: it only grows while touched; no tint, no sound.
void makeLockedStill(engine::Button* button) {
    button->setColor(kLockedTint);
    // This button does not go through addButtonFeedback(), which would make it touchable, so touch
    // is switched on here.
    button->setTouchEnabled(true);
    button->addTouchEventListener([](engine::Widget* sender, engine::TouchEventType type) {
        switch (type) {
        case engine::TouchEventType::Began:
        case engine::TouchEventType::Moved:
            sender->setScale(1.05f);
            break;
        case engine::TouchEventType::Ended:
            sender->setScale(1.0f);
            showLockedMessage();
            break;
        // A touch that is cancelled must restore the size too, or the button would stay enlarged;
        // it shows no message.
        case engine::TouchEventType::Canceled:
            sender->setScale(1.0f);
            break;
        }
    });
}

/// The icon the resource package brought, else the copy shipped with the game (a package without icons
/// would make the button fail every time).
std::string iconPath(int id) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    char path[1024];
    // The format is copied into a std::string to get a terminated C string. snprintf cuts an
    // overlong path at 1023 characters rather than writing past the buffer.
    std::snprintf(path, sizeof path, std::string(cfg::kIconPictureFormat).c_str(), files.getWritablePath().c_str(), id);
    if (files.isFileExist(path)) return path;
    char shipped[64];
    std::snprintf(shipped, sizeof shipped, std::string(cfg::kShippedIconFormat).c_str(), id);
    const std::string fallback = files.fullPathForFilename(shipped);
    // With neither file found, the writable path is returned all the same, so the caller still has
    // a path to report on.
    return fallback.empty() ? std::string(path) : fallback;
}

} // namespace

// The new popup starts with one reference held here: a failed init gives it up at once, while
// success hands it to the autorelease pool, so a caller must add the popup to a parent or retain
// it.
CharaPopupLayer* CharaPopupLayer::create(const Character* character) {
    if (!character) return nullptr;
    auto* popup = new CharaPopupLayer();
    if (!popup->initWithCharacter(*character)) {
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

engine::Button* CharaPopupLayer::button(std::string_view name) const {
    return engine::find<engine::Button>(getMainView(), name);
}

// The layout has to load first, because all later steps look up their nodes under getMainView(). A
// false result from either the layout or the base init makes create() drop the popup.
bool CharaPopupLayer::initWithCharacter(const Character& character) {
    if (!initWithLayout(cfg::kCharaPopupLayout, cfg::kCharaPopupRootName)) return false;
    engine::Node* panel = getMainView();
    const char* const headings[] = {"description_album_1", "description_album_2", "description_album_3"};
    for (int i = 0; i < 3; ++i) {
        auto* title = engine::find<engine::Text>(panel, "DescriptionTitle/DescriptionTitle" + std::to_string(i + 1));
        if (title) title->setString(LanguageManager::getString(headings[i]));
    }
    for (const auto& [path, key] : kCaptions)
        if (auto* caption = engine::find<engine::Text>(panel, path))
            caption->setString(LanguageManager::getString(key));
    if (!AlbumPopupLayer::init()) return false;
    // The character name is part of the figure's layout path, so without one neither figure nor
    // texts are set; the buttons below are wired regardless.
    if (!character.getCharaName().empty()) {
        addFigure(character);
        showTexts(character);
    }

    engine::addButtonFeedback(button("CloseBtn"), [this] { close(); });
    listen(std::string(engine::key_commands::kBack), [this](const engine::CustomEvent&) {
        // Back is ignored while the popup is already leaving. An open still view is removed first,
        // so it takes one press to leave the still and a second to close the popup.
        if (!isRunning() || isDismissing()) return;
        if (engine::Node* still = getChildByName("StillView"))
            still->removeFromParent(true);
        else
            close();
    });
    wireStill(character);
    engine::Button* voice = button("VoiceBtn");
    if (voice && character.getNormalVoice().empty()) voice->setVisible(false);
    // The lambda captures a copy of the character, since the caller's object may be gone by the
    // time of a tap. The pointer it passes on refers to that copy and is valid only as long as the
    // lambda exists.
    engine::addButtonFeedback(voice, [this, character] { playNormalVoice(&character); });
    wireSpecialVoice(character);
    wireSpecialScene(character);
    const int id = character.getId();
    // The path is worked out at the tap, not here, so an icon that has been downloaded in the
    // meantime is used.
    engine::addButtonFeedback(button("IconDlBtn"), [id] { screenFlow().saveImage(iconPath(id)); });

    // The event object is not read: a popup that hears the event unlocks its own character.
    listenWhileShown(event_names::kTweetVoiceComplete,
                     [this, character](const engine::CustomEvent&) { unlockSpecialVoice(character); });
    listenWhileShown(event_names::kTweetSceneComplete,
                     [this, character](const engine::CustomEvent&) { unlockSpecialScene(character); });
    return true;
}

void CharaPopupLayer::close() {
    // The ad is requested right after the dismissal starts, without waiting for the popup to be
    // removed.
    removeLayer();
    screenFlow().showSelfAd();
}

void CharaPopupLayer::addFigure(const Character& character) {
    const std::string layout = "node/character/" + character.getCharaName() + ".csb";
    engine::Node* figure = engine::LayoutLoader::createNode(layout);
    figure->setScale(cfg::kFigureScale);
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(layout);
    // The timeline is a separate object from the figure and must run on it as an action before
    // play() can move anything. A figure without the named animation simply stands still.
    figure->runAction(timeline);
    if (timeline->isAnimationInfoExists(cfg::kFigureAnimation)) timeline->play(cfg::kFigureAnimation, false);
    if (engine::Node* container = engine::find(getMainView(), "CharaContainer")) container->addChild(figure);
}

void CharaPopupLayer::showTexts(const Character& character) {
    engine::Node* panel = getMainView();
    if (auto* name = engine::find<engine::Text>(panel, "ItemNameLabel")) name->setString(character.getName());
    const std::string texts[] = {character.getText1(), character.getText2(), character.getText3()};
    for (int i = 0; i < 3; ++i) {
        auto* label = engine::find<engine::Text>(panel, "DescriptionText/DescriptionText" + std::to_string(i + 1));
        if (!label) continue;
        std::string text = texts[i];
        // Replaces in the local copy, so "a;b" becomes two lines while the character's own text
        // stays unchanged.
        strReplace(text, ";", "\r\n");
        label->setLineHeight(cfg::kCharaTextLineHeight);
        label->setString(text);
    }
}

void CharaPopupLayer::wireStill(const Character& character) {
    engine::Button* still = button("StillBtn");
    if (!still) return;
    // Characters 1 to 3 show no still button, the first to show one is 4. The wiring below runs
    // for hidden buttons as well.
    if (character.getId() <= 3) still->setVisible(false);
    if (!stillUnlocked(character)) {
        makeLockedStill(still);
        return;
    }
    engine::addButtonFeedback(still, [this, character] { showStill(&character); });
}

void CharaPopupLayer::wireSpecialVoice(const Character& character) {
    engine::Button* spVoice = button("SpVoiceBtn");
    if (hasValue(DataManager::getInstance().specialVoiceHistory, character.getSpecialVoice())) {
        engine::addButtonFeedback(spVoice, [this, character] { playSpecialVoice(&character); });
        return;
    }
    // A tap on the locked button only starts the sharing; the voice is unlocked when the
    // completion event reaches unlockSpecialVoice().
    setTextures(spVoice, cfg::kSpVoiceLocked);
    const int id = character.getId();
    engine::addButtonFeedback(spVoice, [this, id] { tweet(std::string(cfg::kShareVoice), id); });
}

void CharaPopupLayer::wireSpecialScene(const Character& character) {
    engine::Button* spScene = button("SpSceneBtn");
    if (hasValue(DataManager::getInstance().specialSceneHistory, character.getSpecialScene())) {
        engine::addButtonFeedback(spScene, [this, character] { playSpecialScene(&character); });
        return;
    }
    setTextures(spScene, cfg::kSpSceneLocked);
    const int id = character.getId();
    // From id 4 on, the still must be unlocked before the scene can be shared. With id 5, still
    // "12" and doneStill {3, 7}, a tap shows the locked message; with 12 in the list it shares.
    // Characters with no still are exempt, since stillUnlocked() could never become true for them.
    if (id >= 4 && !character.getStill().empty() && !stillUnlocked(character)) {
        engine::addButtonFeedback(spScene, showLockedMessage, engine::ButtonFeedbackScale::Normal,
                                  engine::ButtonFeedbackSound::Silent);
        return;
    }
    engine::addButtonFeedback(spScene, [this, id] { tweet(std::string(cfg::kShareScene), id); });
}

void CharaPopupLayer::unlockSpecialVoice(const Character& character) {
    engine::Button* spVoice = button("SpVoiceBtn");
    setTextures(spVoice, cfg::kSpVoiceUnlocked);
    DataManager& data = DataManager::getInstance();
    // Stored by value under the id, where hasValue() finds it when the next popup is built. A
    // repeated event overwrites the same entry.
    data.specialVoiceHistory[character.getId()] = character.getSpecialVoice();
    // An unlock the player paid for with a share is kept at once, not at the next background save.
    data.writeSaveData();
    engine::addButtonFeedback(spVoice, [this, character] { playSpecialVoice(&character); });
}

void CharaPopupLayer::unlockSpecialScene(const Character& character) {
    DataManager& data = DataManager::getInstance();
    const std::string path = std::string(cfg::kSpecialFolder) + character.getSpecialScene();
    // doneStory is a plain list, so the search keeps a repeated event from adding the path twice.
    if (std::find(data.doneStory.begin(), data.doneStory.end(), path) == data.doneStory.end())
        data.doneStory.push_back(path);
    engine::Button* spScene = button("SpSceneBtn");
    setTextures(spScene, cfg::kSpSceneUnlocked);
    data.specialSceneHistory[character.getId()] = character.getSpecialScene();
    // Saved after both doneStory and specialSceneHistory have changed, so one write holds the two
    // together.
    data.writeSaveData();
    engine::addButtonFeedback(spScene, [this, character] { playSpecialScene(&character); });
}

void CharaPopupLayer::tweet(std::string kind, int id) {
    // Every language other than Japanese gets the same second set of texts. With no text for this
    // kind and id, the tap does nothing.
    const bool japanese = LanguageManager::getCurrentLanguage() == LanguageManager::kJapanese;
    const std::string text = share_texts::forCharacter(kind, id, japanese);
    if (text.empty()) return;
    screenFlow().tweetText(this, text, kind);
}
