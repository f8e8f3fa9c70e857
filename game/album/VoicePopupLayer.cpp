/*
 * Builds the question about one voice in two steps, common popup first, and on a yes hands the
 * name to CustomAudioManager.
 */
#include "game/album/VoicePopupLayer.h"

#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/LanguageManager.h"

VoicePopupLayer* VoicePopupLayer::create(const std::string& voiceName) {
    auto* popup = new VoicePopupLayer();
    if (!popup->CommonPopupLayer::init() || !popup->initWithVoice(voiceName)) {
        // Gives up the reference held since new, so a half-built popup does not leak.
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool VoicePopupLayer::initWithVoice(const std::string& voiceName) {
    setLine();
    setDescription(LanguageManager::getString("description_story"));
    setNegativeText(LanguageManager::getString("back_btn"));
    setPositiveText(LanguageManager::getString("yes_btn"));
    setPositiveAction([this, voiceName] {
        // Takes a bare name, since the manager adds folder and extension; the popup closes whether
        // or not a sound starts.
        CustomAudioManager::getInstance().play(audio_channels::kVoice, voiceName);
        removeLayer();
    });
    return true;
}
