// The steady frames of the screens over the room, stepped and drawn (software
// renderer, 750 x 1334) as a window would: the heap allocations per frame
// (every allocation of the process, C libraries included; the goal is none) beside
// the frame's time. Each screen is opened over the room of a player with five
// bubbles, then left alone for ten seconds before the frames are measured:
// - the room alone;
// - the tutorial's pages over it (a page to read, and the looping hints that
//   wait for the player to tap bubbles);
// - the login bonus card waiting for its button (a voice day, a fever day);
// - the second lap's notice on its first page;
// - the popups over it: the review request, the video offer, the video watched;
// - the share layer with its screenshot of the room.
//
// POMELINE_TRACE_ALLOCATIONS=N prints where the first N allocations of the
// measured frames are made (tests/support/AllocationTrace.h).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "game/app/ScreenFlow.h"
#include "game/flow/GameFlow.h"
#include "game/room/LoginBonusLayer.h"
#include "game/room/MainScene.h"
#include "game/room/RoomConfig.h"
#include "game/state/DataManager.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AllocationTrace.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kNow = 1'700'000'000;
constexpr int kSettleFrames = 600;

/// A player past the tutorial (unless `tutorialStep` says otherwise) with five bubbles; the clock stands still.
class RoomScreenWorld {
public:
    explicit RoomScreenWorld(int tutorialStep) {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(testing_support::sourcePath("content"));
        files.setSearchPaths({"res"});
        files.setWritablePath(store_.path());
        engine::Clock::setFixedTime(kNow);
        engine::Director::getInstance().reset();
        DataManager& data = DataManager::getInstance();
        data.setTutorialNum(tutorialStep);
        data.setMood(100);
        data.setFeverTime(0);
        data.setLaunchTime(kNow);
        data.setTalkRecoveryTime(kNow - 1);
        data.setEmptyNode({});
        data.setFullNode({1, 2, 3, 4, 5});
        engine::Scene* scene = MainScene::createScene();
        room_ = static_cast<MainScene*>(scene->getChildren().front());
        engine::Director::getInstance().runWithScene(scene);
    }
    ~RoomScreenWorld() {
        engine::Director::getInstance().reset();
        engine::AutoreleasePool::getInstance().drain();
        engine::KeyValueStore::getInstance().close();
    }
    MainScene* room() const { return room_; }

private:
    // The game's own flow opens the layers and popups, as in play.
    GameFlow flow_;
    ScopedScreenFlow useFlow_{flow_};
    testing_support::TemporaryFolder store_;
    MainScene* room_ = nullptr;
};

struct RoomScreen {
    const char* name;
    int tutorialStep;
    /// Opens the screen over the room once it is running; may do nothing.
    std::function<void(MainScene&)> open;
};

void addLoginBonus(MainScene& room, int day) {
    if (LoginBonusLayer* bonus = LoginBonusLayer::create(day))
        room.getMainView()->addChild(bonus, room_config::kOverlayZOrder);
}

int tracedAllocations() {
    const char* wanted = std::getenv("POMELINE_TRACE_ALLOCATIONS");
    return wanted ? std::atoi(wanted) : 0;
}

void measureSteadyFrames(benchmark::State& state, const RoomScreen& screen) {
    RoomScreenWorld world(screen.tutorialStep);
    screen.open(*world.room());
    engine::Director& director = engine::Director::getInstance();
    const engine::Size design = director.getDesignResolutionSize();
    std::unique_ptr<engine::RenderDevice> device =
        engine::RenderDevice::createHeadless(static_cast<int>(design.width), static_cast<int>(design.height));
    engine::SceneRenderer renderer(*device);
    for (int frame = 0; frame < kSettleFrames; ++frame) {
        director.step(kFrame);
        renderer.drawFrame(director.getDrawnScene());
    }
    const int traced = tracedAllocations();
    if (traced > 0) allocation_trace::start(traced);
    const long before = allocation_counter::count();
    for (auto _ : state) {
        director.step(kFrame);
        renderer.drawFrame(director.getDrawnScene());
    }
    const long allocations = allocation_counter::count() - before;
    if (traced > 0) {
        allocation_trace::stop();
        std::fprintf(stderr, "%s:\n", screen.name);
        allocation_trace::print(stderr);
    }
    if (allocation_counter::isCounting())
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

const RoomScreen kScreens[] = {
    {"Room", 0, [](MainScene&) {}},
    // The room adds the tutorial's layer itself at steps 1 and 7; the others follow a page's tap.
    {"TutorialPage/1", 1, [](MainScene&) {}},
    {"TutorialPage/7", 7, [](MainScene&) {}},
    {"TutorialBubbleHint/3", 3, [](MainScene& room) { screenFlow().addTutorialLayer(&room); }},
    {"TutorialAllBubblesHint/6", 6, [](MainScene& room) { screenFlow().addTutorialLayer(&room); }},
    {"LoginBonusVoiceDay/2", 0, [](MainScene& room) { addLoginBonus(room, 2); }},
    {"LoginBonusFeverDay/3", 0, [](MainScene& room) { addLoginBonus(room, 3); }},
    {"SecondRoundNotice", 0, [](MainScene& room) { screenFlow().addSecondRoundLayer(&room); }},
    {"ReviewPopup", 0, [](MainScene& room) { screenFlow().addReviewPopup(&room); }},
    {"VideoPopup", 0, [](MainScene& room) { screenFlow().openVideoPopup(room.getMainView()); }},
    {"VideoWatchedPopup", 0, [](MainScene& room) { screenFlow().addMovieFinishPopup(&room); }},
    {"ShareLayer", 0, [](MainScene& room) { screenFlow().openShareLayer(room.getMainView()); }},
};

const bool kRegistered = [] {
    for (const RoomScreen& screen : kScreens)
        benchmark::RegisterBenchmark((std::string("BM_SteadyFrame/") + screen.name).c_str(),
                                     [&screen](benchmark::State& state) { measureSteadyFrames(state, screen); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
