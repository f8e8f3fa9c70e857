#pragma once
// The players the game's sound channels drive: background music, effects,
// and a second, independent engine for voices. Paths are resource names
// resolved through the search paths by the backend; a missing file plays
// nothing and reports nothing to the caller. Volumes are 0..1.
// Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Identifies one playing effect or voice; 0 means nothing was started.
using SoundId = int;

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Background music: one piece at a time.
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;

    // Effects: many at a time.
    virtual SoundId playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(SoundId id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() const = 0;

    // The second engine, for voices.
    virtual SoundId playVoice(const std::string& path, bool loop, float volume) = 0;
    virtual void stopVoice(SoundId id) = 0;
    virtual void stopAllVoices() = 0;

    /// The app left the foreground: music, effects and voices hold where they are
    /// (a voice line is not lost to a minimised window). Calls while paused are ignored.
    virtual void pauseAll() = 0;
    /// Back in the foreground: what pauseAll held plays on from where it stopped.
    virtual void resumeAll() = 0;
    virtual bool isPaused() const = 0;

    /// The installed engine; a RecordingAudioEngine until a host installs another.
    static AudioEngine& get();
    /// Installs `engine`; null restores a fresh recording engine.
    static void install(std::shared_ptr<AudioEngine> engine);
};

/// Plays nothing and remembers what was played, looped, at what volume, and
/// what was stopped. The default engine (headless runs) and the tests' engine.
/// It keeps the last `recentPlaybacks` in full; of older ones only what still
/// plays in a loop: a one-shot sound that old has long ended, and a run of
/// hours (the autoplay) keeps a bounded history.
class RecordingAudioEngine : public AudioEngine {
public:
    enum class Player { Music, Effect, Voice };
    struct Playback {
        Player player;
        std::string path;
        bool loop = false;
        float volume = 1; ///< music and effects: the player's volume when started; voices: their own
        float pitch = 1;
        float pan = 0;
        float gain = 1;
        SoundId id = 0;
        bool stopped = false;
        /// Held by pauseAll (and not resumed since).
        bool paused = false;
    };

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override { musicVolume_ = volume; }
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    bool isBackgroundMusicPlaying() const override;

    SoundId playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(SoundId id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override { effectsVolume_ = volume; }
    float getEffectsVolume() const override { return effectsVolume_; }

    SoundId playVoice(const std::string& path, bool loop, float volume) override;
    void stopVoice(SoundId id) override;
    void stopAllVoices() override;

    void pauseAll() override;
    void resumeAll() override;
    bool isPaused() const override { return paused_; }

    static constexpr std::size_t recentPlaybacks = 1024;

    /// The playbacks in starting order (see above), with whether each has been stopped since.
    const std::vector<Playback>& playbacks() const { return playbacks_; }
    /// Playbacks of one player that were started and not stopped.
    std::vector<Playback> playing(Player player) const;
    void clear() { playbacks_.clear(); }

private:
    void stopWhere(Player player, SoundId id);
    void record(Playback playback);

    std::vector<Playback> playbacks_;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    SoundId nextId_ = 1;
    bool paused_ = false;
};

} // namespace engine
