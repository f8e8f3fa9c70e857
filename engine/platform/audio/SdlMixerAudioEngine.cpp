/*
 * Plays music, effects and voices through SDL_mixer. Effects and voices take one path: the decoded
 * sound comes from a cache, a channel is chosen inside the group's range, and the new id is noted
 * against that channel. Later calls search those notes to turn an id back into a channel. Music
 * bypasses this and owns one stream that is replaced with each piece. When the device did not
 * open, volumes and the pause flag are still kept, but playback calls leave the mixer alone.
 */
#include "engine/platform/audio/SdlMixerAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

constexpr int sampleRate = 44100;
constexpr int outputChannels = 2;
// At 44100 frames a second this is about 23 ms of sound per buffer.
constexpr int bufferFrames = 1024;

// NaN has to be caught first, because clamp would hand it back unchanged; infinity also becomes 0,
// not 1.
float clampVolume(float volume) { return std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f); }

// MIX_MAX_VOLUME is 128, so 0.5 becomes 64.
int toMixerVolume(float volume) { return static_cast<int>(std::lround(clampVolume(volume) * MIX_MAX_VOLUME)); }

std::string resolve(const std::string& path) { return FileUtils::getInstance().fullPathForFilename(path); }

// SDL_mixer 2.6 does not close the stream it was handed when it cannot
// decode it, so the stream stays ours and is closed here either way.
Mix_Chunk* loadChunkFile(const std::string& fullPath) {
    SDL_RWops* stream = SDL_RWFromFile(fullPath.c_str(), "rb");
    if (!stream) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 0);
    // The chunk holds decoded samples of its own and no longer needs the stream.
    SDL_RWclose(stream);
    return chunk;
}

} // namespace

SdlMixerAudioEngine::SdlMixerAudioEngine() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logWarning(std::string("audio: no audio driver, sound is off: ") + SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(sampleRate, MIX_DEFAULT_FORMAT, outputChannels, bufferFrames) != 0) {
        logWarning(std::string("audio: cannot open the audio device, sound is off: ") + Mix_GetError());
        // Undoes the two successful steps here, because open_ stays false and the destructor then
        // returns at once.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    Mix_AllocateChannels(channelCount);
    // Ranges are inclusive: with 24 effect and 8 voice channels, effects get 0 to 23 and voices 24
    // to 31. The index checks in stopEffect, stopVoice and oldestChannel rely on this layout.
    Mix_GroupChannels(0, effectChannelCount - 1, static_cast<int>(Group::Effects));
    Mix_GroupChannels(effectChannelCount, channelCount - 1, static_cast<int>(Group::Voices));
    Mix_VolumeMusic(toMixerVolume(musicVolume_));
}

SdlMixerAudioEngine::~SdlMixerAudioEngine() {
    if (!open_) return;
    // Playback stops before its data is freed, and the data is freed before the mixer closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_) {
        // A null entry is a remembered failed load.
        if (chunk) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    // Comes before the lookup, so a piece that cannot be found or loaded leaves silence and not
    // the old music.
    stopBackgroundMusic();
    if (!open_) return;
    const std::string fullPath = resolve(path);
    if (fullPath.empty()) {
        logError("audio: music file not found: " + path);
        return;
    }
    music_ = Mix_LoadMUS(fullPath.c_str());
    if (!music_) {
        logError("audio: cannot load music " + fullPath + ": " + Mix_GetError());
        return;
    }
    // Here the number counts plays, so 1 is once; the channel call in start() counts extra
    // repeats, so there once is 0.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        // The loaded stream stays in music_ and is freed by the next stop or by the destructor.
        logError("audio: cannot play music " + fullPath + ": " + Mix_GetError());
    }
}

void SdlMixerAudioEngine::stopBackgroundMusic() {
    if (!open_) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    // Prevents a second free and makes the music queries answer false.
    music_ = nullptr;
}

void SdlMixerAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    if (open_) Mix_VolumeMusic(toMixerVolume(musicVolume_));
}

// The mixer counts paused music as playing, so this stays true while pauseAll holds it.
bool SdlMixerAudioEngine::isBackgroundMusicPlaying() const { return open_ && music_ && Mix_PlayingMusic() != 0; }

SoundId SdlMixerAudioEngine::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) {
    // The two factors multiply before rounding: volume 0.5 with gain 0.5 gives 0.25, mixer level
    // 32.
    const SoundId id = start(Group::Effects, path, loop, toMixerVolume(effectsVolume_ * clampVolume(gain)));
    const int channel = findChannel(id);
    // A failed start has id 0, which findChannel turns into -1, so the caller gets 0.
    if (channel < 0) return id;
    // Kept so that a later setEffectsVolume can work out this channel's level again.
    channelGains_[static_cast<std::size_t>(channel)] = clampVolume(gain);
    // Balance: -1 is full left, +1 full right, 0 leaves both sides at full level.
    const float clampedPan = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
    // A pan of 0.5 gives left 128 and right 255: the far side is lowered and the near side is
    // never raised.
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - clampedPan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + clampedPan)));
    // The mixer drops a channel's panning when its sound ends, so it is set after the start, for
    // each new effect.
    Mix_SetPanning(channel, left, right);
    return id;
}

void SdlMixerAudioEngine::stopEffect(SoundId id) {
    const int channel = findChannel(id);
    // The upper bound makes the id of a voice do nothing here.
    if (channel >= 0 && channel < effectChannelCount) Mix_HaltChannel(channel);
}

void SdlMixerAudioEngine::stopAllEffects() {
    if (open_) Mix_HaltGroup(static_cast<int>(Group::Effects));
}

void SdlMixerAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    if (!open_) return;
    for (int channel = 0; channel < effectChannelCount; ++channel)
        applyEffectsVolume(channel);
}

SoundId SdlMixerAudioEngine::playVoice(const std::string& path, bool loop, float volume) {
    return start(Group::Voices, path, loop, toMixerVolume(volume));
}

void SdlMixerAudioEngine::stopVoice(SoundId id) {
    const int channel = findChannel(id);
    // The comparison also shuts out -1 for an unknown id, which Mix_HaltChannel would take as
    // every channel.
    if (channel >= effectChannelCount) Mix_HaltChannel(channel);
}

void SdlMixerAudioEngine::stopAllVoices() {
    if (open_) Mix_HaltGroup(static_cast<int>(Group::Voices));
}

void SdlMixerAudioEngine::pauseAll() {
    if (paused_) return;
    // Set before the device check, so isPaused answers correctly without a device too.
    paused_ = true;
    if (!open_) return;
    Mix_PauseMusic();
    Mix_Pause(-1);
}

void SdlMixerAudioEngine::resumeAll() {
    if (!paused_) return;
    paused_ = false;
    if (!open_) return;
    Mix_ResumeMusic();
    Mix_Resume(-1);
}

bool SdlMixerAudioEngine::isHeld(SoundId id) const {
    const int channel = findChannel(id);
    // Mix_Paused can stay set on a channel halted after it was paused, so the channel must also be
    // playing.
    return channel >= 0 && Mix_Playing(channel) != 0 && Mix_Paused(channel) != 0;
}

bool SdlMixerAudioEngine::isMusicHeld() const { return open_ && music_ && Mix_PausedMusic() != 0; }

bool SdlMixerAudioEngine::isPlaying(SoundId id) const {
    const int channel = findChannel(id);
    // A finished sound keeps its id in channelSounds_, so finding the channel is not enough.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

Mix_Chunk* SdlMixerAudioEngine::loadChunk(const std::string& path) {
    // The key is the name as given, not the resolved path, so a name once looked up is not
    // resolved again.
    if (auto found = chunks_.find(path); found != chunks_.end()) return found->second;
    const std::string fullPath = resolve(path);
    Mix_Chunk* chunk = nullptr;
    if (fullPath.empty()) {
        logError("audio: sound file not found: " + path);
    } else if (chunk = loadChunkFile(fullPath); !chunk) {
        logError("audio: cannot load sound " + fullPath + ": " + Mix_GetError());
    }
    // A failed load is remembered too, so a missing file is reported once, not on every tap.
    chunks_.emplace(path, chunk);
    return chunk;
}

SoundId SdlMixerAudioEngine::start(Group group, const std::string& path, bool loop, int volume) {
    if (!open_) return 0;
    Mix_Chunk* chunk = loadChunk(path);
    if (!chunk) return 0;
    const int groupId = static_cast<int>(group);
    // Gives a free channel of the group, or -1 when they are all busy.
    int channel = Mix_GroupAvailable(groupId);
    if (channel < 0) channel = oldestChannel(group);
    // Silences a displaced sound before the new volume is set, so it is not heard at that level.
    Mix_HaltChannel(channel);
    Mix_Volume(channel, volume);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        logError("audio: cannot play " + path + ": " + Mix_GetError());
        return 0;
    }
    // Ids are used up only by successful starts, and 0 is left to mean failure.
    const SoundId id = nextId_++;
    channelSounds_[static_cast<std::size_t>(channel)] = id;
    return id;
}

// Every channel busy: the sound started first gives way to the new one. Ids
// grow with every start, so the smallest id is the oldest sound (the mixer's
// own millisecond start times cannot tell apart sounds started together).
int SdlMixerAudioEngine::oldestChannel(Group group) const {
    const int first = group == Group::Effects ? 0 : effectChannelCount;
    const int last = group == Group::Effects ? effectChannelCount : channelCount;
    int oldest = first;
    for (int channel = first; channel < last; ++channel) {
        if (channelSounds_[static_cast<std::size_t>(channel)] < channelSounds_[static_cast<std::size_t>(oldest)]) {
            oldest = channel;
        }
    }
    return oldest;
}

int SdlMixerAudioEngine::findChannel(SoundId id) const {
    // Channels that were never used hold 0, so searching for id 0 would wrongly find one of them.
    if (!open_ || id <= 0) return -1;
    const auto found = std::find(channelSounds_.begin(), channelSounds_.end(), id);
    return found == channelSounds_.end() ? -1 : static_cast<int>(found - channelSounds_.begin());
}

void SdlMixerAudioEngine::applyEffectsVolume(int channel) {
    // A channel without an effect so far has gain 0 and is set to 0 here; start() sets the volume
    // anew before playing.
    Mix_Volume(channel, toMixerVolume(effectsVolume_ * channelGains_[static_cast<std::size_t>(channel)]));
}

} // namespace engine
