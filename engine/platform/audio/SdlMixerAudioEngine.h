#pragma once
// The desktop's audio players on SDL2_mixer: one music stream, a group of
// effect channels and a separate group of voice channels, so stopping the
// effects never cuts a voice and the other way round. Paths are resource
// names resolved through FileUtils; decoded effects and voices stay cached
// for the engine's lifetime. Without a sound device (SDL_AUDIODRIVER=dummy
// in CI, or no driver at all) every call still works: with the dummy driver
// sounds "play" silently, and when the mixer cannot open at all the engine
// stays silent and reports nothing playing. Pitch is not supported by the
// mixer and is ignored (the game only ever asks for 1.0). Main thread only.

#include <array>
#include <string>
#include <unordered_map>

#include "engine/platform/audio/AudioEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlMixerAudioEngine : public AudioEngine {
public:
    /// Opens the default audio device (or SDL_AUDIODRIVER's); logs one line when there is none.
    SdlMixerAudioEngine();
    ~SdlMixerAudioEngine() override;
    SdlMixerAudioEngine(const SdlMixerAudioEngine&) = delete;
    SdlMixerAudioEngine& operator=(const SdlMixerAudioEngine&) = delete;

    /// True when the mixer opened a device (real or dummy).
    bool isOpen() const { return open_; }

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    bool isBackgroundMusicPlaying() const override;

    SoundId playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(SoundId id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }

    SoundId playVoice(const std::string& path, bool loop, float volume) override;
    void stopVoice(SoundId id) override;
    void stopAllVoices() override;

    void pauseAll() override;
    void resumeAll() override;
    bool isPaused() const override { return paused_; }

    /// True while the effect or voice `id` is still sounding (finished or stopped sounds are not).
    bool isPlaying(SoundId id) const;
    /// True while the effect or voice `id` is held by pauseAll.
    bool isHeld(SoundId id) const;
    /// True while the music is held by pauseAll.
    bool isMusicHeld() const;

    static constexpr int effectChannelCount = 24;
    static constexpr int voiceChannelCount = 8;

private:
    enum class Group { Effects = 1, Voices = 2 };
    static constexpr int channelCount = effectChannelCount + voiceChannelCount;

    Mix_Chunk* loadChunk(const std::string& path);
    SoundId start(Group group, const std::string& path, bool loop, int volume);
    int oldestChannel(Group group) const;
    int findChannel(SoundId id) const;
    void applyEffectsVolume(int channel);

    bool open_ = false;
    Mix_Music* music_ = nullptr;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    /// The sound started last on each channel; a channel that has stopped keeps its old id.
    std::array<SoundId, channelCount> channelSounds_{};
    /// Per-channel gain of effects (0..1), multiplied with the effects volume.
    std::array<float, channelCount> channelGains_{};
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    SoundId nextId_ = 1;
    bool paused_ = false;
};

} // namespace engine
