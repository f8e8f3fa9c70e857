/*
 * Holds the single engine that the rest of the program reaches through get(), and the silent
 * engine used by default. The silent engine appends an entry to one shared history for music,
 * effects and voices, with ids drawn from one counter. Stopping only marks entries, and queries
 * filter the history by player and mark. Old entries are dropped only while a new one is being
 * added.
 */
#include "engine/platform/audio/AudioEngine.h"

#include <algorithm>

namespace engine {
namespace {

// Created on first use, so get() already has an engine even when called during static
// initialisation.
std::shared_ptr<AudioEngine>& installedEngine() {
    static std::shared_ptr<AudioEngine> engine = std::make_shared<RecordingAudioEngine>();
    return engine;
}

} // namespace

AudioEngine& AudioEngine::get() { return *installedEngine(); }

void AudioEngine::install(std::shared_ptr<AudioEngine> engine) {
    // The previous engine is destroyed here if nobody else shares it, so a reference from get()
    // must not be kept across an install.
    installedEngine() = engine ? std::move(engine) : std::make_shared<RecordingAudioEngine>();
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    // Marking the old piece first keeps at most one music entry unstopped.
    stopBackgroundMusic();
    record({Player::Music, path, loop, musicVolume_, 1, 0, 1, nextId_++, false});
}

void RecordingAudioEngine::record(Playback playback) {
    playbacks_.push_back(std::move(playback));
    // With recentPlaybacks at 1024 the trim runs at 2048 entries: the newest 1024 stay whole, and
    // if 10 older loops still run, 1034 remain.
    if (playbacks_.size() < 2 * recentPlaybacks) return;
    // Forgotten in batches, so a playback costs the same on average however long the run.
    const auto older = playbacks_.end() - static_cast<std::ptrdiff_t>(recentPlaybacks);
    // remove_if keeps the survivors in their order, so the history stays in starting order.
    const auto kept =
        std::remove_if(playbacks_.begin(), older, [](const Playback& old) { return old.stopped || !old.loop; });
    playbacks_.erase(kept, older);
}

void RecordingAudioEngine::stopBackgroundMusic() { stopWhere(Player::Music, 0); }

bool RecordingAudioEngine::isBackgroundMusicPlaying() const { return !playing(Player::Music).empty(); }

SoundId RecordingAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    record({Player::Effect, path, loop, effectsVolume_, pitch, pan, gain, nextId_, false});
    // The entry was recorded with this same value; the counter moves on only afterwards.
    return nextId_++;
}

void RecordingAudioEngine::stopEffect(SoundId id) { stopWhere(Player::Effect, id); }

void RecordingAudioEngine::stopAllEffects() { stopWhere(Player::Effect, 0); }

SoundId RecordingAudioEngine::playVoice(const std::string& path, bool loop, float volume) {
    record({Player::Voice, path, loop, volume, 1, 0, 1, nextId_, false});
    return nextId_++;
}

void RecordingAudioEngine::stopVoice(SoundId id) { stopWhere(Player::Voice, id); }

void RecordingAudioEngine::stopAllVoices() { stopWhere(Player::Voice, 0); }

void RecordingAudioEngine::pauseAll() {
    if (paused_) return;
    paused_ = true;
    // Stopped entries are not marked as held, as they have nothing to resume.
    for (Playback& playback : playbacks_)
        playback.paused = !playback.stopped;
}

void RecordingAudioEngine::resumeAll() {
    paused_ = false;
    for (Playback& playback : playbacks_)
        playback.paused = false;
}

// A recorded one-shot sound is "playing" until stopped: the recorder has no
// notion of a sound's length, which is what the game's rules need to see.
void RecordingAudioEngine::stopWhere(Player player, SoundId id) {
    // Id 0 matches any entry of the player; ids start at 1, so no recorded sound has it.
    for (Playback& playback : playbacks_) {
        if (playback.player == player && (id == 0 || playback.id == id)) playback.stopped = true;
    }
}

std::vector<RecordingAudioEngine::Playback> RecordingAudioEngine::playing(Player player) const {
    std::vector<Playback> result;
    for (const Playback& playback : playbacks_) {
        // Only the stopped mark counts, so a sound held by pauseAll is still listed.
        if (playback.player == player && !playback.stopped) result.push_back(playback);
    }
    return result;
}

} // namespace engine
