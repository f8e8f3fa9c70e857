/*
 * Builds a room around process-wide singletons and drives it by frames, touches and a fixed clock.
 * SetUp prepares the singletons before the harness exists, and TearDown drops the harness first,
 * so scenes go while the state they use is still there. Tests set the game state, call enterRoom,
 * then act through advance and the tap helpers, which look bubbles up afresh in the running room.
 * The queries read the same node tree and the recorded playbacks.
 */
#include "tests/room/RoomTestFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "game/ads/AdsTesting.h"
#include "game/app/CustomAudioManagerTesting.h"
#include "game/app/ServerConfig.h"
#include "game/room/Item.h"
#include "game/room/SdChara.h"
#include "game/state/DataManagerTesting.h"

void RoomTest::SetUp() {
    sandbox_.emplace(std::vector<std::string>{"res"}, store.path(), kNow);
    engine::FileUtils::getInstance().setResourceRoot(testing_support::sourcePath("content"));
    audio = std::make_shared<engine::RecordingAudioEngine>();
    engine::AudioEngine::install(audio);
    DataManagerTesting::resetInstance();
    CustomAudioManagerTesting::resetInstance();
    AdsTesting::resetAll();
    // Bubble texts and label positions are drawn with lrand48; the same seed for every test.
    srand48(1);
    // Rooms past the tutorial log in; no test reaches a development server that happens to run here.
    ServerConfig::setServerUrl(kNoServerUrl);
    harness.emplace();
}

void RoomTest::TearDown() {
    harness.reset();
    AdsTesting::resetAll();
    CustomAudioManagerTesting::resetInstance();
    DataManagerTesting::resetInstance();
    engine::AudioEngine::install(nullptr);
    sandbox_.reset();
    ServerConfig::setServerUrl(ServerConfig::DevelopmentServerUrl);
}

void RoomTest::startAfterTutorial() {
    DataManager& state = data();
    state.setTutorialNum(0);
    state.setEmptyNode({1, 2, 3, 4, 5});
    state.setFullNode({});
    state.setMood(100);
    state.setLaunchTime(kNow);
    // A new game state counts the moment it is built as the end of a fever.
    state.setFeverTime(0);
}

MainScene* RoomTest::enterRoom() {
    engine::Scene* scene = MainScene::createScene();
    // The room is the scene's first child; room_ does not own it and is only good while that scene
    // lives.
    room_ = dynamic_cast<MainScene*>(scene->getChildren().front());
    harness->runScene(scene);
    return room_;
}

MainScene* RoomTest::enterNewRoom() { return enterRoom(); }

void RoomTest::advance(float seconds) {
    const long frames = std::lround(seconds / testing_support::SceneHarness::kFrameSeconds);
    // A frame's callbacks see the wall clock at the end of the time it steps.
    for (long frame = 0; frame < frames; ++frame) {
        ++elapsedFrames_;
        // The clock is set before the step, in whole seconds; the 1e-9 keeps a product that lands
        // just under a second, such as 0.9999999999, from being floored to 0.
        engine::Clock::setFixedTime(kNow + static_cast<std::int32_t>(std::floor(elapsed() + 1e-9)));
        harness->stepFrames(1);
    }
}

Item* RoomTest::itemAt(int place) const {
    char path[32];
    std::snprintf(path, sizeof path, "Speaks/Speak%d", place);
    engine::Node* placeNode = node(path);
    if (!placeNode || placeNode->getChildren().empty()) return nullptr;
    // The last child is the newest. A missing place, an empty one or a last child that is no Item
    // gives null.
    return dynamic_cast<Item*>(placeNode->getChildren().back());
}

std::vector<int> RoomTest::occupiedPlaces() const {
    std::vector<int> places;
    for (int place = 1; place <= 5; ++place)
        if (itemAt(place)) places.push_back(place);
    return places;
}

void RoomTest::tapItem(int place) {
    Item* item = itemAt(place);
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_NE(item, nullptr) << "no bubble at place " << place;
    harness->tapAt(testing_support::SceneHarness::centreOf(*item));
}

void RoomTest::tapFloor() { harness->tapAt({60, 250}); }

std::string RoomTest::heroAnimation() const {
    SdChara* hero = room_->getSdChara();
    return hero ? hero->getTimeline()->getCurrentAnimationName() : std::string();
}

int RoomTest::effectsPlayed(const std::string& path) const {
    int count = 0;
    for (const auto& playback : audio->playbacks())
        if (playback.player == engine::RecordingAudioEngine::Player::Effect && playback.path == path) ++count;
    return count;
}
