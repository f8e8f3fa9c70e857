// The audio players' rules, checked against the recording engine and the
// SDL2_mixer engine under SDL's dummy driver (no sound device needed).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/audio/AudioEngine.h"
#include "engine/platform/audio/SdlMixerAudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::AudioEngine;
using engine::SoundId;

// Emits the lowest byte first: shifting by 8 * i and masking with 0xff picks byte i, so 8000
// (0x1F40) over 4 bytes becomes 40 1F 00 00. WAV header fields are little-endian whatever the
// host, so silentWav() writes its numbers through here.
void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

/// A silent mono 8 kHz 16-bit WAV of `seconds`: long enough to still sound while a test runs.
std::string silentWav(int seconds) {
    // 8000 samples a second at 2 bytes each: 5 seconds make 80000 bytes.
    const std::uint32_t dataBytes = 8000u * 2u * static_cast<std::uint32_t>(seconds);
    std::string wav = "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header make 36, plus the samples. For 5 seconds that is 80036.
    appendLittleEndian(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    // Length of the format fields below, 2 + 2 + 4 + 4 + 2 + 2 bytes. It changes if a field is
    // added.
    appendLittleEndian(wav, 16, 4);
    appendLittleEndian(wav, 1, 2);     // PCM
    appendLittleEndian(wav, 1, 2);     // mono
    appendLittleEndian(wav, 8000, 4);  // sample rate
    appendLittleEndian(wav, 16000, 4); // byte rate
    appendLittleEndian(wav, 2, 2);     // block align
    appendLittleEndian(wav, 16, 2);    // bits per sample
    wav += "data";
    appendLittleEndian(wav, dataBytes, 4);
    // Zero is silence for signed 16-bit samples.
    wav.append(dataBytes, '\0');
    return wav;
}

// What the shared rules need from each engine: a factory and two queries that look inside the
// concrete class. The queries downcast without a check, so they must only be given an engine made
// by the same entry's create.
struct Backend {
    const char* name;
    std::function<std::shared_ptr<AudioEngine>()> create;
    std::function<bool(AudioEngine&, SoundId)> isPlaying;
    /// Whether a sound (0: the music) is held by pauseAll.
    std::function<bool(AudioEngine&, SoundId)> isHeld;
};

// Keeps ctest's listing to the backend's name instead of the struct's bytes.
void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

// Finds the record with this id and reports whether it was marked stopped. An id with no record
// counts as not playing.
bool recordingPlays(AudioEngine& engine, SoundId id) {
    for (const auto& playback : static_cast<engine::RecordingAudioEngine&>(engine).playbacks()) {
        if (playback.id == id) return !playback.stopped;
    }
    return false;
}

// For music the scan skips stopped records, so an earlier track that has ended does not answer for
// the current one. Other sounds are matched by id alone.
bool recordingHolds(AudioEngine& engine, SoundId id) {
    using Player = engine::RecordingAudioEngine::Player;
    for (const auto& playback : static_cast<engine::RecordingAudioEngine&>(engine).playbacks()) {
        const bool wanted = id == 0 ? playback.player == Player::Music && !playback.stopped : playback.id == id;
        if (wanted) return playback.paused;
    }
    return false;
}

bool mixerHolds(AudioEngine& engine, SoundId id) {
    auto& mixer = static_cast<engine::SdlMixerAudioEngine&>(engine);
    return id == 0 ? mixer.isMusicHeld() : mixer.isHeld(id);
}

// Each rule in AudioEngineRules runs once per entry, so an engine added here is held to the same
// behaviour.
const Backend backends[] = {
    {"Recording", [] { return std::make_shared<engine::RecordingAudioEngine>(); }, recordingPlays, recordingHolds},
    {"SdlMixer", [] { return std::make_shared<engine::SdlMixerAudioEngine>(); },
     [](AudioEngine& engine, SoundId id) { return static_cast<engine::SdlMixerAudioEngine&>(engine).isPlaying(id); },
     mixerHolds},
};

// Gives each test a fresh engine from the current backend and a temporary folder with one effect,
// one voice and one music file. Test bodies use only the AudioEngine interface plus playing() and
// held(), which go through the backend's queries.
class AudioEngineRules : public testing::TestWithParam<Backend> {
protected:
    // Must run before an engine opens its device, because SDL reads the variable when audio
    // starts. The final 0 keeps a driver already chosen in the environment.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

    void SetUp() override {
        // Five seconds each, so a sound played without looping has not run out by the time a test
        // asks whether it still plays.
        folder_.write("sounds/se/tap.wav", silentWav(5));
        folder_.write("sounds/voice/hello.wav", silentWav(5));
        folder_.write("sounds/bgm/room.wav", silentWav(5));
        engine::FileUtils::getInstance().setSearchPaths({folder_.path()});
        audio_ = GetParam().create();
    }
    void TearDown() override {
        // The engine is let go first, while the search path and the folder its sounds came from
        // still exist.
        audio_.reset();
        engine::FileUtils::getInstance().setSearchPaths({""});
    }
    bool playing(SoundId id) { return GetParam().isPlaying(*audio_, id); }
    bool held(SoundId id) { return GetParam().isHeld(*audio_, id); }

    testing_support::TemporaryFolder folder_;
    std::shared_ptr<AudioEngine> audio_;
};

TEST_P(AudioEngineRules, BackgroundMusicLoopsUntilStoppedAndKeepsItsVolume) {
    // Set before any music exists: the level has to survive the start, the second start and the
    // stop before it is read back at the end.
    audio_->setBackgroundMusicVolume(0.3f);
    audio_->playBackgroundMusic("sounds/bgm/room.wav", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    // Asking for the track that is already playing must leave music playing.
    audio_->playBackgroundMusic("sounds/bgm/room.wav", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->stopBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 0.3f);
}

TEST_P(AudioEngineRules, EffectsStopOneByOneOrAllWithoutTouchingVoices) {
    audio_->setEffectsVolume(0.5f);
    const SoundId first = audio_->playEffect("sounds/se/tap.wav", false, 1.0f, 0.0f, 1.0f);
    // The same file played twice must give two ids, otherwise stopEffect() could not end one and
    // leave the other.
    const SoundId second = audio_->playEffect("sounds/se/tap.wav", false, 1.0f, -0.5f, 0.8f);
    const SoundId voice = audio_->playVoice("sounds/voice/hello.wav", false, 1.0f);
    // Id 0 means that nothing was played. The later checks look sounds up by id, so the test ends
    // here if one failed to start.
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    ASSERT_NE(voice, 0);
    EXPECT_NE(first, second);
    EXPECT_FLOAT_EQ(audio_->getEffectsVolume(), 0.5f);

    audio_->stopEffect(first);
    EXPECT_FALSE(playing(first));
    EXPECT_TRUE(playing(second));

    audio_->stopAllEffects();
    EXPECT_FALSE(playing(second));
    EXPECT_TRUE(playing(voice));
}

TEST_P(AudioEngineRules, VoicesStopByIdOrAllWithoutTouchingEffects) {
    const SoundId effect = audio_->playEffect("sounds/se/tap.wav", false, 1.0f, 0.0f, 1.0f);
    const SoundId first = audio_->playVoice("sounds/voice/hello.wav", false, 1.0f);
    const SoundId second = audio_->playVoice("sounds/voice/hello.wav", false, 0.5f);

    audio_->stopVoice(first);
    EXPECT_FALSE(playing(first));
    EXPECT_TRUE(playing(second));
    // A voice id never stops an effect, whatever the numbers.
    audio_->stopEffect(second);
    // The id passed to stopEffect() belongs to a voice, so the call has to leave that voice
    // playing.
    EXPECT_TRUE(playing(second));

    audio_->stopAllVoices();
    EXPECT_FALSE(playing(second));
    EXPECT_TRUE(playing(effect));
}

TEST_P(AudioEngineRules, PauseAllHoldsEverySoundAndResumeAllPlaysThemOn) {
    // Only held() understands 0 as the music. playing() is asked about effects and voices alone,
    // and the music is checked through isBackgroundMusicPlaying().
    constexpr SoundId kMusic = 0;
    audio_->playBackgroundMusic("sounds/bgm/room.wav", true);
    const SoundId effect = audio_->playEffect("sounds/se/tap.wav", true, 1.0f, 0.0f, 1.0f);
    const SoundId voice = audio_->playVoice("sounds/voice/hello.wav", false, 1.0f);
    EXPECT_FALSE(held(kMusic) || held(effect) || held(voice));

    audio_->pauseAll();
    audio_->pauseAll(); // a second background report changes nothing
    EXPECT_TRUE(audio_->isPaused());
    for (SoundId id : {kMusic, effect, voice})
        EXPECT_TRUE(held(id)) << id;
    // A paused sound still counts as playing, for effects, voices and music alike.
    EXPECT_TRUE(playing(effect) && playing(voice)) << "held, not stopped";
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());

    // One resume undoes both pauses above, so pauses do not nest.
    audio_->resumeAll();
    EXPECT_FALSE(audio_->isPaused());
    for (SoundId id : {kMusic, effect, voice})
        EXPECT_FALSE(held(id)) << id;
    EXPECT_TRUE(playing(effect) && playing(voice));
}

// The generator ends each test name with the backend's name, as in
// "Backends/AudioEngineRules.<test>/Recording". GoogleTest wants these names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, AudioEngineRules, testing::ValuesIn(backends),
                         [](const testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

// Each test here builds its own engine, so it can write its files or start a log capture at the
// moment it needs. The fixture only provides the folder and the search path.
class SdlMixerAudioEngineTest : public testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    void SetUp() override { engine::FileUtils::getInstance().setSearchPaths({folder_.path()}); }
    void TearDown() override { engine::FileUtils::getInstance().setSearchPaths({""}); }

    testing_support::TemporaryFolder folder_;
};

TEST_F(SdlMixerAudioEngineTest, OpensTheDummyDevice) {
    engine::SdlMixerAudioEngine audio;
    EXPECT_TRUE(audio.isOpen());
}

TEST_F(SdlMixerAudioEngineTest, MissingOrBrokenFilesPlayNothingAndAreReportedOnce) {
    // The file exists but has no RIFF header, so it fails at decoding, while missing.wav fails at
    // lookup.
    folder_.write("sounds/se/broken.wav", "not a sound");
    engine::SdlMixerAudioEngine audio;
    // Started after the engine is built, so that only messages from the calls below are counted.
    testing_support::LogCapture log;
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(audio.playEffect("sounds/se/missing.wav", false, 1, 0, 1), 0);
        EXPECT_EQ(audio.playVoice("sounds/se/broken.wav", false, 1), 0);
    }
    audio.playBackgroundMusic("sounds/bgm/missing.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Seven failed requests leave three lines, one per file: missing.wav, broken.wav and
    // missing.mp3. The repeats in the loop add nothing.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains("sounds/se/missing.wav"));
    EXPECT_TRUE(log.contains("broken.wav"));
}

TEST_F(SdlMixerAudioEngineTest, VolumesAreClampedToTheUnitRange) {
    engine::SdlMixerAudioEngine audio;
    // One value below the range, one inside it and one above: -1 becomes 0, 0.3 stays, 7 becomes
    // 1.
    const struct {
        float asked;
        float kept;
    } cases[] = {{-1.0f, 0.0f}, {0.3f, 0.3f}, {7.0f, 1.0f}};
    for (const auto& volume : cases) {
        audio.setBackgroundMusicVolume(volume.asked);
        audio.setEffectsVolume(volume.asked);
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), volume.kept) << volume.asked;
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), volume.kept) << volume.asked;
    }
}

TEST_F(SdlMixerAudioEngineTest, ANewEffectTakesTheOldestChannelWhenAllAreBusy) {
    folder_.write("tap.wav", silentWav(5));
    engine::SdlMixerAudioEngine audio;
    const SoundId oldest = audio.playEffect("tap.wav", false, 1, 0, 1);
    SoundId newest = 0;
    // With the first effect this asks for one sound more than there are channels. The last request
    // finds them all busy and takes the channel of `oldest`, which had not finished by itself
    // because the file lasts 5 seconds.
    for (int i = 0; i < engine::SdlMixerAudioEngine::effectChannelCount; ++i)
        newest = audio.playEffect("tap.wav", false, 1, 0, 1);
    EXPECT_FALSE(audio.isPlaying(oldest));
    EXPECT_TRUE(audio.isPlaying(newest));
}

// A headless run of hours records tens of thousands of sounds: the recorder keeps the recent
// ones and what still loops, so its memory (and every stop's walk) stays bounded.
TEST(RecordingAudioEngine, ALongRunKeepsTheRecentPlaybacksAndWhatStillLoops) {
    using Player = engine::RecordingAudioEngine::Player;
    engine::RecordingAudioEngine audio;
    audio.playBackgroundMusic("sounds/bgm/room.mp3", true);
    const SoundId hum = audio.playEffect("sounds/se/hum.mp3", true, 1, 0, 1);
    // A loop that has been stopped must not be reported as still playing, unlike `hum`.
    const SoundId stoppedLoop = audio.playEffect("sounds/se/rain.mp3", true, 1, 0, 1);
    audio.stopEffect(stoppedLoop);
    SoundId last = 0;
    for (int tap = 0; tap < 50'000; ++tap) {
        last = tap % 10 == 0 ? audio.playVoice("sounds/voice/line.mp3", false, 1)
                             : audio.playEffect("sounds/se/tap.mp3", false, 1, 0, 1);
        // `last` is a voice only when tap is also a multiple of 10, so taps 0, 70, 140 and so on
        // stop something. The other calls pass an effect's id to stopVoice().
        if (tap % 7 == 0) audio.stopVoice(last);
    }
    // The limit is twice recentPlaybacks rather than an exact size, which leaves the recorder free
    // to choose when it trims.
    EXPECT_LE(audio.playbacks().size(), 2 * engine::RecordingAudioEngine::recentPlaybacks);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    std::vector<SoundId> loops;
    // Recent taps that were not stopped are listed as playing too, so the loop flag is what
    // singles out `hum`.
    for (const auto& playback : audio.playing(Player::Effect))
        if (playback.loop) loops.push_back(playback.id);
    EXPECT_EQ(loops, std::vector<SoundId>{hum});
    // The last recentPlaybacks are all there, in order.
    const auto& kept = audio.playbacks();
    // Guards the indexing below: with fewer records, kept.size() - 1 - back would wrap around,
    // being unsigned.
    ASSERT_GE(kept.size(), engine::RecordingAudioEngine::recentPlaybacks);
    // Voices and effects draw their ids from one sequence that grows by one per sound, so walking
    // back from the end must give last, last - 1, last - 2 without gaps.
    for (std::size_t back = 0; back < engine::RecordingAudioEngine::recentPlaybacks; ++back)
        EXPECT_EQ(kept[kept.size() - 1 - back].id, last - static_cast<SoundId>(back));
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

} // namespace
