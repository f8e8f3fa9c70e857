#pragma once
// The game's sound channels. Callers name a channel and a file; the manager
// builds the path, honours the player's sound switches and drives the
// engine's players:
//
//   "Bgm"    "sounds/bgm/<name>"          music player, looped; the same piece
//                                          is never restarted
//   "Se"     "sounds/se/<name>"           effects, once, when the "Se" switch is on
//   "Button" "sounds/se/button.mp3"       effects, once, when the "Se" switch is on
//   "Voice"  "sounds/voice/<name>.mp3"    voice engine, once at volume 1, when the
//                                          "Voice" switch is on; cuts the previous voice
//   "Fever"  "sounds/voice/<FeverVoice of the current flow>.mp3"  effects, once, always
//
// Music plays at volume 0.3 while the "Bgm" switch is on and 0 while it is
// off; effects at 1. Unknown channels do nothing. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/audio/AudioEngine.h"

class CustomAudioManager {
public:
    /// The singleton. Building it reads the "Bgm" switch (building
    /// DataManager if needed), sets the volumes and makes the switch drive
    /// the music from then on.
    static CustomAudioManager& getInstance();
    virtual ~CustomAudioManager() = default;

    void play(std::string_view channel, std::string_view name);
    /// "Bgm": stops the music and forgets it. "Se": stops every effect.
    /// "Voice": stops every effect and the voice playing.
    void stop(std::string_view channel);
    /// "Bgm": music volume 0. "Se": effects volume 0.
    void mute(std::string_view channel);
    /// "Bgm": music volume 0.3 while the "Bgm" switch is on. "Se": effects volume 1.
    void resume(std::string_view channel);

    /// The name last passed to play("Bgm", ...); empty when no music plays.
    virtual std::string getCurrentBgm() const { return CurrentBgm_; }
    virtual void setCurrentBgm(std::string value) { CurrentBgm_ = std::move(value); }

private:
    friend class CustomAudioManagerTesting;

    CustomAudioManager();
    static std::unique_ptr<CustomAudioManager>& instance();
    void playEffect(const std::string& path);

    std::string CurrentBgm_;
    engine::SoundId currentVoice_ = 0;
};
