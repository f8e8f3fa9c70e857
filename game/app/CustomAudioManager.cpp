/*
 * Turns a channel and a name into a file path and an engine call, checking the player's switches
 * on the way. Music is silenced through its volume, so it keeps running while its switch is off,
 * whereas effects and voices are simply not started. The name of the current music and the id of
 * the last voice are the only state kept between calls.
 */
#include "game/app/CustomAudioManager.h"

#include <string>

#include "engine/base/Log.h"
#include "game/app/AudioChannels.h"
#include "game/state/DataManager.h"

namespace {

constexpr float kMusicVolume = 0.3f;
constexpr float kEffectsVolume = 1.0f;
constexpr float kVoiceVolume = 1.0f;
constexpr float kPitch = 1.0f;
constexpr float kPan = 0.0f;
constexpr float kGain = 1.0f;

// Folders end in a slash and joined adds no separator, so "sounds/voice/", "a" and ".mp3" give
// "sounds/voice/a.mp3".
constexpr std::string_view kMusicFolder = "sounds/bgm/";
constexpr std::string_view kEffectFolder = "sounds/se/";
constexpr std::string_view kVoiceFolder = "sounds/voice/";
constexpr std::string_view kVoiceExtension = ".mp3";
constexpr std::string_view kButtonSound = "button.mp3";

std::string joined(std::string_view first, std::string_view second, std::string_view third = {}) {
    std::string text(first);
    text += second;
    text += third;
    return text;
}

bool isSwitchOn(std::string_view channel) { return DataManager::getInstance().getSoundConfig(std::string(channel)); }

engine::AudioEngine& audio() { return engine::AudioEngine::get(); }

} // namespace

std::unique_ptr<CustomAudioManager>& CustomAudioManager::instance() {
    static std::unique_ptr<CustomAudioManager> manager;
    return manager;
}

CustomAudioManager& CustomAudioManager::getInstance() {
    // The pointer is filled only after the constructor returns, so the constructor itself must not
    // call getInstance.
    if (!instance()) instance().reset(new CustomAudioManager());
    return *instance();
}

CustomAudioManager::CustomAudioManager() {
    DataManager& data = DataManager::getInstance();
    audio().setBackgroundMusicVolume(data.getSoundConfig(std::string(audio_channels::kBgm)) ? kMusicVolume : 0.0f);
    audio().setEffectsVolume(kEffectsVolume);
    // Through getInstance, not this: the listener may outlive a test's instance.
    data.setBgmSwitchListener(
        [](bool on) { on ? getInstance().resume(audio_channels::kBgm) : getInstance().mute(audio_channels::kBgm); });
}

void CustomAudioManager::play(std::string_view channel, std::string_view name) {
    if (channel == audio_channels::kBgm) {
        // Asking for the piece already playing must not restart it. An empty name also returns
        // here while no music is set.
        if (name == CurrentBgm_) return;
        // Started even when the switch is off; the volume is then 0, and switching on makes the
        // running piece audible.
        audio().playBackgroundMusic(joined(kMusicFolder, name), true);
        CurrentBgm_ = name;
    } else if (channel == audio_channels::kButton) {
        if (isSwitchOn(audio_channels::kSe)) playEffect(joined(kEffectFolder, kButtonSound));
    } else if (channel == audio_channels::kSe) {
        if (isSwitchOn(audio_channels::kSe)) playEffect(joined(kEffectFolder, name));
    } else if (channel == audio_channels::kVoice) {
        // Checked before the stop below, so a request made with voices off does not cut anything.
        if (!isSwitchOn(audio_channels::kVoice)) return;
        stop(audio_channels::kVoice);
        currentVoice_ = audio().playVoice(joined(kVoiceFolder, name, kVoiceExtension), false, kVoiceVolume);
    } else if (channel == audio_channels::kFever) {
        DataManager& data = DataManager::getInstance();
        auto flow = data.flows.find(data.getCurrentFlow());
        if (flow == data.flows.end() || flow->second.getFeverVoice().empty()) {
            engine::logError("fever voice: flow " + std::to_string(data.getCurrentFlow()) +
                             " has no fever voice; nothing played");
            return;
        }
        // Ignores the name argument and the switches. It plays as an effect, so no voice id is
        // kept, and stopping either "Se" or "Voice" ends it.
        playEffect(joined(kVoiceFolder, flow->second.getFeverVoice(), kVoiceExtension));
    }
}

void CustomAudioManager::playEffect(const std::string& path) { audio().playEffect(path, false, kPitch, kPan, kGain); }

void CustomAudioManager::stop(std::string_view channel) {
    if (channel == audio_channels::kBgm) {
        audio().stopBackgroundMusic();
        // Forgetting the name lets the same piece be started again later.
        CurrentBgm_.clear();
    } else if (channel == audio_channels::kSe) {
        audio().stopAllEffects();
    } else if (channel == audio_channels::kVoice) {
        audio().stopAllEffects();
        // An id of 0 means no voice has been started since the last stop.
        if (currentVoice_ != 0) audio().stopVoice(currentVoice_);
        currentVoice_ = 0;
    }
}

void CustomAudioManager::mute(std::string_view channel) {
    if (channel == audio_channels::kBgm) {
        audio().setBackgroundMusicVolume(0.0f);
    } else if (channel == audio_channels::kSe) {
        audio().setEffectsVolume(0.0f);
    }
}

void CustomAudioManager::resume(std::string_view channel) {
    if (channel == audio_channels::kBgm) {
        // Reads the stored switch again, so the switch listener restores the volume only if the
        // new value was stored before it was called.
        if (isSwitchOn(audio_channels::kBgm)) audio().setBackgroundMusicVolume(kMusicVolume);
    } else if (channel == audio_channels::kSe) {
        // Needs no switch check, because play tests the "Se" switch before each "Se" or "Button"
        // sound.
        audio().setEffectsVolume(kEffectsVolume);
    }
}
