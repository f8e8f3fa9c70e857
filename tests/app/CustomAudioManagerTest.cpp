// The sound channels, seen through the recording audio engine: what was
// played, looped, at what volume, and what was stopped.

#include "game/app/CustomAudioManager.h"

#include "game/app/CustomAudioManagerTesting.h"
#include "game/state/DataManager.h"
#include "tests/app/AppTestFixture.h"

namespace {

using Player = engine::RecordingAudioEngine::Player;

// The manager is built by the first call of manager() in a test, since SetUp resets the singleton.
// A test can therefore set a switch before the manager exists, or call manager() alone just to
// build it.
class CustomAudioManagerTest : public AppTest {
protected:
    CustomAudioManager& manager() { return CustomAudioManager::getInstance(); }
    DataManager& data() { return DataManager::getInstance(); }

    // Lists everything ever started on one player, in order, including what has been stopped
    // since; audio->playing() gives only what still sounds.
    std::vector<std::string> pathsOf(Player player) const {
        std::vector<std::string> paths;
        for (const auto& playback : audio->playbacks()) {
            if (playback.player == player) paths.push_back(playback.path);
        }
        return paths;
    }
    // The fever voice belongs to the current flow, so the flow is stored under its own id, 3, and
    // then made current.
    void giveCurrentFlowAFeverVoice(std::string voice) {
        Flow flow;
        flow.setId(3);
        flow.setFeverVoice(std::move(voice));
        data().flows[3] = flow;
        data().setCurrentFlow(3);
    }
};

TEST_F(CustomAudioManagerTest, BuildingItSetsTheVolumesFromTheMusicSwitch) {
    manager();
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);

    data().setSoundConfig("Bgm", false);
    // A manager built anew has to take the stored switch into account: volume 0 with music off,
    // not the usual 0.3.
    CustomAudioManagerTesting::resetInstance();
    manager();
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
}

TEST_F(CustomAudioManagerTest, TheSamePieceIsNeverRestartedUntilTheMusicIsStopped) {
    manager().play("Bgm", "main.mp3");
    // The manager remembers the name of the current piece and ignores a request for the same one,
    // so a single playback is recorded.
    manager().play("Bgm", "main.mp3");
    ASSERT_EQ(audio->playbacks().size(), 1u);
    EXPECT_EQ(audio->playbacks()[0].path, "sounds/bgm/main.mp3");
    EXPECT_TRUE(audio->playbacks()[0].loop);
    EXPECT_EQ(manager().getCurrentBgm(), "main.mp3");

    // Stopping also forgets the name, which is what allows the same piece to start again below.
    manager().stop("Bgm");
    EXPECT_EQ(manager().getCurrentBgm(), "");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    manager().play("Bgm", "main.mp3");
    manager().play("Bgm", "talk.mp3");
    // Three starts: main.mp3 before the stop, main.mp3 after it, and talk.mp3, which needs no stop
    // because its name differs.
    EXPECT_EQ(pathsOf(Player::Music),
              (std::vector<std::string>{"sounds/bgm/main.mp3", "sounds/bgm/main.mp3", "sounds/bgm/talk.mp3"}));
    EXPECT_EQ(audio->playing(Player::Music).size(), 1u) << "a new piece replaces the old one";
}

TEST_F(CustomAudioManagerTest, EffectsPlayOnceAtFullVolumeWhileTheEffectsSwitchIsOn) {
    giveCurrentFlowAFeverVoice("fever_03");
    manager().play("Se", "pop.mp3");
    manager().play("Button", "ignored.mp3");
    manager().play("Fever", "ignored");
    // Only "Se" uses the name it is given. "Button" has a fixed file, and "Fever" builds its path
    // from the current flow's voice, fever_03.
    EXPECT_EQ(pathsOf(Player::Effect),
              (std::vector<std::string>{"sounds/se/pop.mp3", "sounds/se/button.mp3", "sounds/voice/fever_03.mp3"}));
    for (const auto& playback : audio->playbacks()) {
        EXPECT_FALSE(playback.loop);
        EXPECT_FLOAT_EQ(playback.volume, 1.0f);
        EXPECT_FLOAT_EQ(playback.pitch, 1.0f);
        EXPECT_FLOAT_EQ(playback.pan, 0.0f);
        EXPECT_FLOAT_EQ(playback.gain, 1.0f);
    }
}

TEST_F(CustomAudioManagerTest, WithEffectsOffOnlyTheFeverVoiceSounds) {
    giveCurrentFlowAFeverVoice("fever_03");
    data().setSoundConfig("Se", false);
    manager().play("Se", "pop.mp3");
    manager().play("Button", "");
    manager().play("Fever", "");
    // The fever voice goes through the effects player but does not depend on the effects switch.
    EXPECT_EQ(pathsOf(Player::Effect), std::vector<std::string>{"sounds/voice/fever_03.mp3"});
}

TEST_F(CustomAudioManagerTest, AFlowWithoutFeverVoicePlaysNothing) {
    data().setCurrentFlow(99);
    testing_support::LogCapture log;
    // With no voice to play, the manager logs the number of the flow and starts nothing.
    manager().play("Fever", "");
    EXPECT_TRUE(audio->playbacks().empty());
    EXPECT_TRUE(log.contains("flow 99 has no fever voice"));
}

TEST_F(CustomAudioManagerTest, WithMusicOffResumeStaysSilentAndMusicStartsAtVolumeZero) {
    data().setSoundConfig("Bgm", false);
    manager().resume("Bgm");
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    // Effects and voices are skipped when switched off, but music is started all the same, at
    // volume 0.
    manager().play("Bgm", "main.mp3");
    ASSERT_EQ(audio->playbacks().size(), 1u);
    EXPECT_FLOAT_EQ(audio->playbacks()[0].volume, 0.0f);
}

TEST_F(CustomAudioManagerTest, TheMusicSwitchMutesAndResumesAtOnce) {
    // Built first because the following lines touch only the data: changing the switch must reach
    // the volume without another call to the manager.
    manager();
    data().setSoundConfig("Bgm", false);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    data().setSoundConfig("Bgm", true);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.3f);
}

TEST_F(CustomAudioManagerTest, MuteAndResumeOfTheEffects) {
    manager().mute("Se");
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    // Contrast with the music, whose resume stays at 0 while its switch is off.
    data().setSoundConfig("Se", false);
    manager().resume("Se");
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f) << "resuming effects does not look at the switch";
}

TEST_F(CustomAudioManagerTest, ANewVoiceCutsThePreviousOne) {
    manager().play("Voice", "0001");
    manager().play("Voice", "0002");
    ASSERT_EQ(pathsOf(Player::Voice), (std::vector<std::string>{"sounds/voice/0001.mp3", "sounds/voice/0002.mp3"}));
    // Both voices were started, but only the second may still be sounding.
    auto playing = audio->playing(Player::Voice);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].path, "sounds/voice/0002.mp3");
    EXPECT_FLOAT_EQ(playing[0].volume, 1.0f);
    EXPECT_FALSE(playing[0].loop);
}

TEST_F(CustomAudioManagerTest, WithVoicesOffAVoiceNeitherPlaysNorCutsTheOneBefore) {
    manager().play("Voice", "0001");
    data().setSoundConfig("Voice", false);
    manager().play("Voice", "0002");
    EXPECT_EQ(pathsOf(Player::Voice), std::vector<std::string>{"sounds/voice/0001.mp3"});
    // The switch has to be looked at before the previous voice is stopped; in the other order 0001
    // would be cut and nothing would follow it.
    EXPECT_EQ(audio->playing(Player::Voice).size(), 1u);
}

TEST_F(CustomAudioManagerTest, StoppingChannels) {
    struct Case {
        const char* channel;
        std::size_t effectsLeft;
        std::size_t voicesLeft;
        std::size_t musicLeft;
    };
    // One effect, one voice and one piece of music are playing before each stop. "Se" ends the
    // effect; "Voice" ends the voice and the effect too; "Bgm" ends only the music; "Fever" ends
    // nothing, although its sounds use the effects player.
    const Case cases[] = {{"Se", 0, 1, 1}, {"Voice", 0, 0, 1}, {"Bgm", 1, 1, 0}, {"Fever", 1, 1, 1}};
    for (const Case& test : cases) {
        audio->clear();
        // Clearing the recorder does not clear the manager's memory of main.mp3. Without this
        // stop, the next play() would take the piece for the current one and start nothing.
        manager().stop("Bgm");
        manager().play("Bgm", "main.mp3");
        // A voice stops the effects before it starts, so the effect comes second.
        manager().play("Voice", "0001");
        manager().play("Se", "pop.mp3");
        manager().stop(test.channel);
        EXPECT_EQ(audio->playing(Player::Effect).size(), test.effectsLeft) << test.channel;
        EXPECT_EQ(audio->playing(Player::Voice).size(), test.voicesLeft) << test.channel;
        EXPECT_EQ(audio->playing(Player::Music).size(), test.musicLeft) << test.channel;
    }
}

TEST_F(CustomAudioManagerTest, UnknownChannelsDoNothing) {
    manager().play("Music", "main.mp3");
    // "Voice" is known to play() and stop() but not to mute() and resume(), so both volumes must
    // keep the values set when the manager was built.
    manager().mute("Voice");
    manager().resume("Voice");
    EXPECT_TRUE(audio->playbacks().empty());
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
}

} // namespace
