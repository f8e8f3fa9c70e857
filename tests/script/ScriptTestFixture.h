#pragma once
// Shared set-up for the script scene tests: the shipped content (layouts,
// scripts) behind a temporary folder whose files override it, a real store
// in a temporary folder, a fixed clock, recorded analytics and audio, fresh
// DataManager and CustomAudioManager singletons, and a headless scene
// harness. The screen flow is the game's, except that the rooms it leads to
// are named stand-ins (unless a case wants real ones) and the ad calls are
// recorded.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Analytics.h"
#include "engine/platform/audio/AudioEngine.h"
#include <functional>

#include "game/flow/GameFlow.h"
#include "game/state/DataManager.h"
#include "tests/support/EngineSandbox.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

class ScriptSceneTest : public ::testing::Test {
protected:
    static constexpr int kNow = 1'700'000'000;

    class ScriptFlow : public GameFlow {
    public:
        explicit ScriptFlow(ScriptSceneTest& test);
        void chapterToRoom() override;
        void talkHomeToRoom() override;
        void videoOfferToRoom() override;
        void voiceToRoom() override;
        engine::Node* storyTutorialOverlay() override;
        void countAdPacing(std::string_view kind) override;
        bool isVideoReady() override;

    private:
        /// Shows a scene named "Room" as `step`'s row says.
        void toStandIn(screen_graph::Step step);

        ScriptSceneTest& test_;
        ScopedScreenFlow installed_;
    };

    void SetUp() override;
    void TearDown() override;

    /// A file that overrides the shipped one of the same name (written before the scene loads it).
    void writeContent(const std::string& name, const std::string& text) { content.write(name, text); }
    DataManager& data() { return DataManager::getInstance(); }

    /// Paths of the recorded playbacks of one player, in order.
    std::vector<std::string> played(engine::RecordingAudioEngine::Player player) const;
    /// Steps until the running scene's reveal is over (at most `seconds`).
    void stepSeconds(float seconds) { harness->stepSeconds(seconds); }
    /// Taps the middle of the screen.
    void tapScreen();
    /// The layer of the running scene when it is a `T` (the scene classes wrap one layer each), else null.
    template <class T> T* top() const {
        engine::Scene* running = harness->getRunningScene();
        return running && !running->getChildren().empty() ? dynamic_cast<T*>(running->getChildren().front()) : nullptr;
    }

    testing_support::TemporaryFolder store;
    testing_support::TemporaryFolder content;
    std::shared_ptr<engine::RecordingAnalytics> analytics;
    std::shared_ptr<engine::RecordingAudioEngine> audio;
    std::optional<testing_support::SceneHarness> harness;
    /// Rooms and pacing counts the scenes asked for.
    int roomsBuilt = 0;
    std::vector<std::string> pacing;
    bool videoReady = false;
    /// The rooms the scenes lead to are the game's own instead of stand-ins.
    bool realRooms = false;
    /// Stands in for the tutorial's layer over the story's choices; empty for the game's own.
    std::function<engine::Node*()> tutorialOverlay;
    /// What the host reports as the device language.
    std::string hostLanguage = "ja";

private:
    std::optional<testing_support::EngineSandbox> sandbox_;
    std::optional<ScriptFlow> flow_;
};
