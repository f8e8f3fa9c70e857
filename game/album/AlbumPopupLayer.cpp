/*
 * Carries out what the buttons of a character popup ask for: showing a still, playing voices, and
 * starting a special scene. Subclasses build the layout and pass in the character, and the work
 * goes on to CustomAudioManager or screenFlow(). The screen size read in init() places the still,
 * so init() has to run first. The position in the voice rotation and the ids of the share
 * listeners are kept between calls, and onExit() drops the listeners.
 */
#include "game/album/AlbumPopupLayer.h"

#include <cstdio>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Analytics.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/Layout.h"
#include "engine/ui/NodeLookup.h"
#include "game/album/AlbumConfig.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/ScreenFlow.h"

namespace {

namespace cfg = album_config;

// Formats in two passes: the first measures, the second writes. "node/still/%s.csb" with "still01"
// measures 22 characters, and the extra 1 in the second pass is for the terminating zero. The
// pattern must hold exactly one %s and no other conversion. A failed measurement gives an empty
// string.
std::string formatted(std::string_view format, const std::string& value) {
    const std::string pattern(format);
    const int length = std::snprintf(nullptr, 0, pattern.c_str(), value.c_str());
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern.c_str(), value.c_str());
    return text;
}

// Returns at least one part and keeps empty ones: "a@b" gives "a" and "b", "a@" gives "a" and an
// empty string.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

bool AlbumPopupLayer::init() {
    visibleSize_ = engine::Director::getInstance().getVisibleSize();
    // The dynamic type's name as the compiler spells it: "15CharaPopupLayer".
    engine::Analytics::get().logScreenView(typeid(*this).name());
    voiceIndex_ = 0;
    return true;
}

engine::Node* AlbumPopupLayer::getMainView() const { return engine::find(ModalLayer::getMainView(), "Bg"); }

void AlbumPopupLayer::listenWhileShown(std::string_view eventName, engine::CustomEventCallback callback) {
    // Keeps the listener's id so that onExit() can remove exactly this registration.
    shareListeners_.push_back(listen(std::string(eventName), std::move(callback)));
}

void AlbumPopupLayer::onExit() {
    ModalLayer::onExit();
    // Only this popup's listeners: other screens may listen for the same share results.
    for (engine::ListenerId id : shareListeners_)
        engine::EventDispatcher::getInstance().removeEventListener(id);
    // Forgets the removed ids, so that leaving the scene again does not remove them twice.
    shareListeners_.clear();
    CustomAudioManager::getInstance().stop(audio_channels::kVoice);
}

void AlbumPopupLayer::showStill(const Character* character) {
    if (!character || character->getStill().empty()) return;
    const std::string still = character->getStill();
    engine::Node* stillNode = engine::LayoutLoader::createNode(formatted(cfg::kStillLayoutFormat, still));
    stillNode->setPosition(visibleSize_.width / 2, visibleSize_.height / 2);

    engine::Layout* panel = engine::Layout::create();
    panel->setContentSize(visibleSize_);
    // The panel is centred on the still's own origin, which lies at the middle of the screen. With
    // the full visible size it therefore covers the screen, and a tap anywhere outside the save
    // button closes the still.
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(0, 0);
    panel->setTouchEnabled(true);
    panel->addTouchEventListener([stillNode](engine::Widget*, engine::TouchEventType type) {
        if (type == engine::TouchEventType::Began) CustomAudioManager::getInstance().play(audio_channels::kButton, "");
        if (type == engine::TouchEventType::Ended) stillNode->removeFromParent(true);
    });
    stillNode->addChild(panel, cfg::kStillPanelZOrder);

    engine::Button* save = engine::Button::create(std::string(cfg::kStillSaveButton));
    save->setName("StillSaveBtn");
    // Measured from the screen centre: on a 640 by 1000 screen the offset is 256 right and 350
    // down, which is the point (576, 150).
    save->setPosition(0.4f * visibleSize_.width, -0.35f * visibleSize_.height);
    const std::string picture = formatted(cfg::kStillPictureFormat, still);
    // Captures the finished path by value, so a later tap does not depend on the character object.
    engine::addButtonFeedback(save, [picture] { screenFlow().saveImage(picture); });
    // Order 200 lies above the touch panel's 100; below it, the panel would take the tap and close
    // the still.
    stillNode->addChild(save, cfg::kStillButtonZOrder);
    stillNode->setName("StillView");
    addChild(stillNode);
}

void AlbumPopupLayer::playNormalVoice(const Character* character) {
    if (!character || character->getNormalVoice().empty()) return;
    const std::vector<std::string> voices = splitAt(character->getNormalVoice(), '@');
    // The index survives from call to call, so it can be too large when another character has
    // fewer voices; the rotation then starts over.
    if (voiceIndex_ >= static_cast<int>(voices.size())) voiceIndex_ = 0;
    CustomAudioManager::getInstance().play(audio_channels::kVoice, voices[static_cast<std::size_t>(voiceIndex_)]);
    // splitAt() returns at least one part, so the divisor is not zero. With three voices the index
    // runs 0, 1, 2, 0.
    voiceIndex_ = (voiceIndex_ + 1) % static_cast<int>(voices.size());
}

void AlbumPopupLayer::playSpecialVoice(const Character* character) {
    if (character) CustomAudioManager::getInstance().play(audio_channels::kVoice, character->getSpecialVoice());
}

void AlbumPopupLayer::playSpecialScene(const Character* character) {
    if (!character) return;
    screenFlow().albumToSpecialScene(std::string(cfg::kSpecialFolder) + character->getSpecialScene());
}

void AlbumPopupLayer::strReplace(std::string& text, const std::string& from, const std::string& to) {
    // An empty `from` also lands here and leaves the text as it is. Otherwise the search resumes
    // behind the inserted text: replacing "a" by "aa" in "aba" gives "aabaa".
    if (from.empty() || to.find(from) != std::string::npos) {
        // Scanning from the start again would find `from` inside `to` forever: replace left to right instead.
        for (std::size_t at = text.find(from); !from.empty() && at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return;
    }
    // Searching from the start also catches matches that a replacement creates: with "ab" replaced
    // by "b", "aab" becomes "ab" and then "b".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from))
        text.replace(at, from.size(), to);
}
