#pragma once
// Shared set-up for the album, settings and popup tests: the shipped content,
// a real store in a temporary folder, a fixed clock, recorded analytics,
// audio, message boxes and opened links, a host whose language the test
// picks, fresh DataManager and CustomAudioManager singletons, and a headless
// scene harness. The screen flow (sharing, the ad module, the special scene,
// the room) records what the screens ask for.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/host/InProcessHostBridge.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/ui/Widget.h"
#include "game/app/ScreenFlow.h"
#include "game/state/DataManager.h"
#include "tests/support/EngineSandbox.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

class AlbumTest : public ::testing::Test {
protected:
    static constexpr int kNow = 1'700'000'000;

    struct Message {
        std::string message;
        std::string title;
    };
    struct Share {
        std::string text;
        std::string kind;
    };

    /// Records the screens' calls; the way back to the room and the special scenes go to named stand-ins.
    class RecordingFlow : public ScreenFlow {
    public:
        explicit RecordingFlow(AlbumTest& test);
        void albumToRoom() override;
        void settingsToRoom() override;
        bool albumToReplay(const std::string& file) override;
        bool albumToSpecialScene(const std::string& file) override;
        void tweetText(engine::Node* popup, const std::string& text, std::string_view kind) override;
        void saveImage(const std::string& path) override;
        engine::Node* createSelfAd() override;
        void showSelfAd() override;
        void hideSelfAd() override;
        void countAdPacing(std::string_view kind) override;
        void showVideo() override;

    private:
        void toRoom();
        bool pushSpecial(const std::string& mode, const std::string& file);

        AlbumTest& test_;
        ScopedScreenFlow installed_;
    };

    void SetUp() override;
    void TearDown() override;

    DataManager& data() { return DataManager::getInstance(); }
    /// A file that overrides the shipped one of the same name; call before the game state is rebuilt.
    void writeContent(const std::string& name, const std::string& text) { content.write(name, text); }
    /// Replaces the shipped characters by `count` made-up ones (ids 1..count) and rebuilds the game state.
    void useCharacters(int count);
    /// Rebuilds the game state from the files and the store, as a new launch does.
    void relaunch();
    /// Switches the host's language ("ja", "en") and reloads the language file.
    void useLanguage(const std::string& code);
    /// A scene holding `layer` as its only child, run and entered.
    void runWithLayer(engine::Node* layer);
    /// Taps the centre of `widget` and steps one frame.
    void tap(engine::Node* widget);
    /// Paths of the recorded playbacks of one player, in order.
    std::vector<std::string> played(engine::RecordingAudioEngine::Player player) const;
    /// Screen views logged since SetUp.
    std::vector<std::string> screens() const;
    /// The string stored under `key` in the key-value store as a new launch reads it.
    std::string storedString(const std::string& key) const;

    testing_support::TemporaryFolder store;
    testing_support::TemporaryFolder content;
    std::shared_ptr<engine::RecordingAnalytics> analytics;
    std::shared_ptr<engine::RecordingAudioEngine> audio;
    std::shared_ptr<engine::InProcessHostBridge> host;
    std::optional<testing_support::SceneHarness> harness;
    std::string hostLanguage = "ja";

    // What the screens asked for.
    std::vector<Message> messages;
    std::vector<std::string> openedUrls;
    std::vector<std::pair<std::string, std::string>> specialScenes;
    std::vector<Share> shares;
    std::vector<std::string> savedImages;
    std::vector<std::string> pacing;
    int roomsBuilt = 0;
    int videosShown = 0;
    int selfAdShown = 0;
    int selfAdHidden = 0;
    /// Whether the self ad is showing after the last show/hide.
    bool selfAdVisible = false;

private:
    std::optional<testing_support::EngineSandbox> sandbox_;
    std::optional<RecordingFlow> flow_;
};
