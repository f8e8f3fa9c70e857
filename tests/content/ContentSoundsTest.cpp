// Every sound the content pipeline made plays through the game's SDL2_mixer
// backend (under SDL's dummy driver): music as music, effects and voices as
// chunks, with no complaint from the decoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/audio/SdlMixerAudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// Finds the mp3 files under the two content folders and makes one test of each, which starts the
// sound in a mixer engine of its own. The folder below sounds decides the call: bgm as music,
// voice as a voice, the rest as effects. A test passes only if playback starts and nothing is
// logged.
struct Sound {
    std::string folder; // "res" or "res_en"
    std::string name;   // "sounds/bgm/main.mp3"
};

void PrintTo(const Sound& sound, std::ostream* out) { *out << sound.folder << "/" << sound.name; }

std::vector<Sound> shippedSounds() {
    std::vector<Sound> sounds;
    for (const char* folder : {"res", "res_en"}) {
        const std::filesystem::path root = testing_support::sourcePath(std::string("content/") + folder);
        std::error_code error;
        // With an error_code, a content folder that has no sounds directory gives an empty walk
        // instead of an exception.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "sounds", error)) {
            if (entry.is_regular_file() && entry.path().extension() == ".mp3")
                sounds.push_back({folder, entry.path().lexically_relative(root).generic_string()});
        }
    }
    // Directory order is unspecified; sorting keeps the order of the tests the same from run to
    // run.
    std::sort(sounds.begin(), sounds.end(),
              [](const Sound& a, const Sound& b) { return a.folder + a.name < b.folder + b.name; });
    return sounds;
}

class ShippedSound : public testing::TestWithParam<Sound> {
protected:
    // The final 0 leaves a driver already set in the environment alone. This has to happen before
    // an engine opens the audio device.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    // Only the sound's own folder is searched, so a file in res_en can't be stood in for by its
    // namesake in res.
    void SetUp() override {
        engine::FileUtils::getInstance().setSearchPaths(
            {testing_support::sourcePath("content/" + GetParam().folder) + "/"});
    }
    // FileUtils is shared by the whole program, so the paths must not leak into later tests.
    void TearDown() override { engine::FileUtils::getInstance().setSearchPaths({""}); }
};

TEST_P(ShippedSound, PlaysThroughTheMixerWithoutComplaint) {
    const Sound& sound = GetParam();
    // Created before the engine, so messages from opening the device are caught too.
    testing_support::LogCapture log;
    engine::SdlMixerAudioEngine audio;
    ASSERT_TRUE(audio.isOpen());
    if (sound.name.starts_with("sounds/bgm/")) {
        audio.playBackgroundMusic(sound.name, true);
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    } else if (sound.name.starts_with("sounds/voice/")) {
        const engine::SoundId id = audio.playVoice(sound.name, false, 1.0f);
        EXPECT_NE(id, 0);
        EXPECT_TRUE(audio.isPlaying(id));
    } else {
        const engine::SoundId id = audio.playEffect(sound.name, false, 1.0f, 0.0f, 1.0f);
        EXPECT_NE(id, 0);
        EXPECT_TRUE(audio.isPlaying(id));
    }
    // The streamed part is evaluated only when the check fails, so front is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedSound, testing::ValuesIn(shippedSounds()),
                         [](const testing::TestParamInfo<Sound>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ: res with sounds/bgm/main.mp3 becomes
                             // res_sounds_bgm_main_mp3. The folder in front keeps namesakes apart.
                             std::string name = info.param.folder + "_" + info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace
