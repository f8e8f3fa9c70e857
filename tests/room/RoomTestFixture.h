#pragma once
// Shared set-up for the room tests: the game's real content, a real store in
// a temporary folder, a fixed clock that the tests move with the frames, a
// recording audio engine, fresh DataManager and CustomAudioManager
// singletons, and a headless scene harness.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/audio/AudioEngine.h"
#include "game/app/CustomAudioManager.h"
#include "game/room/MainScene.h"
#include "game/state/DataManager.h"
#include "tests/support/EngineSandbox.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

class Item;

class RoomTest : public ::testing::Test {
protected:
    /// Tuesday 14 November 2023, 22:13:20 UTC.
    static constexpr std::int32_t kNow = 1'700'000'000;
    /// The game server of the tests that bring none: a loopback port nothing listens on, refused at once.
    static constexpr const char* kNoServerUrl = "http://127.0.0.1:1";

    void SetUp() override;
    void TearDown() override;

    DataManager& data() { return DataManager::getInstance(); }
    /// A game past the tutorial: step 0, every place free, mood 100, today's daily reset done.
    void startAfterTutorial();
    /// Builds a room, runs it and steps one frame (entered, enter transition finished).
    MainScene* enterRoom();
    /// Replaces the running room with a new one (a scene that returns to the room builds a new one).
    MainScene* enterNewRoom();
    MainScene* room() const { return room_; }
    engine::Node* view() const { return room_->getMainView(); }
    engine::Node* node(std::string_view path) const { return view()->findNode(path); }

    /// Steps frames for `seconds` of frame time while the wall clock follows (whole seconds since the start).
    void advance(float seconds);
    /// Seconds of frame time stepped through advance() since SetUp.
    double elapsed() const { return elapsedFrames_ * testing_support::SceneHarness::kFrameSeconds; }

    /// The newest bubble at `place`, or null.
    Item* itemAt(int place) const;
    /// Places whose place node holds a bubble, ascending.
    std::vector<int> occupiedPlaces() const;
    /// A touch that begins and ends on the bubble at `place`.
    void tapItem(int place);
    /// A touch on an empty spot of the room (the floor left of the hero).
    void tapFloor();

    /// The current animation of a bubble, the small hero and the share button.
    std::string heroAnimation() const;
    /// Effects started with `path` since the last audio->clear().
    int effectsPlayed(const std::string& path) const;

    /// Screen views and events logged since SetUp.
    engine::RecordingAnalytics& analytics() { return *sandbox_->analytics; }

    testing_support::TemporaryFolder store;
    std::shared_ptr<engine::RecordingAudioEngine> audio;
    std::optional<testing_support::SceneHarness> harness;

private:
    std::optional<testing_support::EngineSandbox> sandbox_;
    MainScene* room_ = nullptr;
    long elapsedFrames_ = 0;
};
