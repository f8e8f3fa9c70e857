// The room's hot paths on the game's real content:
// - a steady idle frame (five bubbles looping "Stay", header, small hero,
//   high-mood particles, every scheduler): update time and heap allocations
//   (every allocation of the process, C libraries included), and its drawing
//   with the software renderer at 750 x 1334 with the screens of pixels it writes;
// - the room fading in through white (a fade's frames, step and drawing);
// - building a MainScene with warm caches, and the first build after start-up;
// - one tap on a bubble (feedback, experience, point label).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/ImageSizeCache.h"
#include "game/app/ScreenFlow.h"
#include "game/flow/GameFlow.h"
#include "game/room/Item.h"
#include "game/room/MainScene.h"
#include "game/state/DataManager.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kNow = 1'700'000'000;

/// The game state of a player past the tutorial with five bubbles in the room; the clock stands still.
class RoomWorld {
public:
    RoomWorld() {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(testing_support::sourcePath("content"));
        files.setSearchPaths({"res"});
        files.setWritablePath(store_.path());
        engine::Clock::setFixedTime(kNow);
        engine::Director::getInstance().reset();
        DataManager& data = DataManager::getInstance();
        data.setTutorialNum(0);
        data.setMood(100);
        data.setFeverTime(0);
        data.setLaunchTime(kNow);
        data.setTalkRecoveryTime(kNow - 1);
        data.setEmptyNode({});
        data.setFullNode({1, 2, 3, 4, 5});
    }
    ~RoomWorld() {
        engine::Director::getInstance().reset();
        engine::AutoreleasePool::getInstance().drain();
        engine::KeyValueStore::getInstance().close();
    }

    MainScene* enter() {
        engine::Scene* scene = MainScene::createScene();
        room_ = static_cast<MainScene*>(scene->getChildren().front());
        engine::Director::getInstance().runWithScene(scene);
        step(600); // ten seconds: every bubble has appeared and loops "Stay"
        return room_;
    }
    static void step(int frames) {
        for (int frame = 0; frame < frames; ++frame)
            engine::Director::getInstance().step(kFrame);
    }
    MainScene* room() const { return room_; }

private:
    // The game's own flow takes the room's calls into the ads and other screens, as in play.
    GameFlow flow_;
    ScopedScreenFlow useFlow_{flow_};
    testing_support::TemporaryFolder store_;
    MainScene* room_ = nullptr;
};

void BM_IdleRoomFrame(benchmark::State& state) {
    RoomWorld world;
    world.enter();
    const long before = allocation_counter::count();
    long frames = 0;
    for (auto _ : state) {
        engine::Director::getInstance().step(kFrame);
        ++frames;
    }
    if (allocation_counter::isCounting())
        state.counters["allocs_per_frame"] =
            static_cast<double>(allocation_counter::count() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_IdleRoomFrame)->MinTime(2.0);

void BM_IdleRoomRender(benchmark::State& state) {
    RoomWorld world;
    world.enter();
    const engine::Size design = engine::Director::getInstance().getDesignResolutionSize();
    std::unique_ptr<engine::RenderDevice> device =
        engine::RenderDevice::createHeadless(static_cast<int>(design.width), static_cast<int>(design.height));
    engine::SceneRenderer renderer(*device);
    renderer.drawFrame(engine::Director::getInstance().getDrawnScene());
    const std::uint64_t pixelsBefore = renderer.getPixelsTouched();
    for (auto _ : state) {
        engine::Director::getInstance().step(kFrame);
        renderer.drawFrame(engine::Director::getInstance().getDrawnScene());
    }
    // The pixels written per frame, in screens (clears included): the work, against the time.
    state.counters["screens_touched_per_frame"] = static_cast<double>(renderer.getPixelsTouched() - pixelsBefore) /
                                                  static_cast<double>(design.width * design.height) /
                                                  static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleRoomRender)->Unit(benchmark::kMillisecond);

/// Frames of the room fading in through white, as after every chapter or conversation (step + draw,
/// software renderer): each fade starts again when the last one ends, untimed.
void BM_FadeIntoRoomRender(benchmark::State& state) {
    RoomWorld world;
    world.enter();
    engine::Director& director = engine::Director::getInstance();
    const engine::Size design = director.getDesignResolutionSize();
    std::unique_ptr<engine::RenderDevice> device =
        engine::RenderDevice::createHeadless(static_cast<int>(design.width), static_cast<int>(design.height));
    engine::SceneRenderer renderer(*device);
    const auto startFade = [&director, &renderer] {
        director.replaceScene(engine::TransitionFade::create(2.0f, MainScene::createScene(), {255, 255, 255}));
        director.step(kFrame);
        renderer.drawFrame(director.getDrawnScene());
    };
    startFade();
    const std::uint64_t pixelsBefore = renderer.getPixelsTouched();
    std::uint64_t untimedPixels = 0;
    for (auto _ : state) {
        if (!director.isInTransition()) {
            state.PauseTiming();
            const std::uint64_t before = renderer.getPixelsTouched();
            startFade();
            untimedPixels += renderer.getPixelsTouched() - before;
            state.ResumeTiming();
        }
        director.step(kFrame);
        renderer.drawFrame(director.getDrawnScene());
    }
    state.counters["screens_touched_per_frame"] =
        static_cast<double>(renderer.getPixelsTouched() - pixelsBefore - untimedPixels) /
        static_cast<double>(design.width * design.height) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FadeIntoRoomRender)->Unit(benchmark::kMillisecond);

void BM_BuildMainSceneWarm(benchmark::State& state) {
    RoomWorld world;
    world.enter();
    for (auto _ : state) {
        engine::RefPtr<MainScene> room(MainScene::create());
        benchmark::DoNotOptimize(room.get());
    }
}
BENCHMARK(BM_BuildMainSceneWarm)->Unit(benchmark::kMicrosecond);

// The first room of the process (fonts, pictures' sizes and layouts all read for
// the first time); alone it is the process's first build:
//     room_bench --benchmark_filter=FirstBuild
void BM_FirstBuildAfterStartUp(benchmark::State& state) {
    RoomWorld world;
    for (auto _ : state) {
        engine::RefPtr<MainScene> room(MainScene::create());
        benchmark::DoNotOptimize(room.get());
    }
}
BENCHMARK(BM_FirstBuildAfterStartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every cache the room's build fills is emptied first, as at start-up.
void BM_BuildMainSceneCold(benchmark::State& state) {
    RoomWorld world;
    for (auto _ : state) {
        state.PauseTiming();
        engine::LayoutLoader::clearCache();
        engine::ImageSizeCache::getInstance().clear();
        state.ResumeTiming();
        engine::RefPtr<MainScene> room(MainScene::create());
        benchmark::DoNotOptimize(room.get());
    }
}
BENCHMARK(BM_BuildMainSceneCold)->Unit(benchmark::kMillisecond);

void BM_TapBubble(benchmark::State& state) {
    RoomWorld world;
    MainScene* room = world.enter();
    DataManager& data = DataManager::getInstance();
    engine::Node* place = room->getMainView()->findNode("Speaks/Speak3");
    auto* item = static_cast<Item*>(place->getChildren().back());
    const engine::Vec2 centre =
        item->convertToWorldSpace({item->getContentSize().width / 2, item->getContentSize().height / 2});
    for (auto _ : state) {
        engine::TouchDispatcher::getInstance().tap(centre);
        state.PauseTiming();
        // Keep the same bubble tappable and far from a level-up; drop the labels it made.
        item->setStatus(0);
        data.setExp(0);
        room->getItemLayer()->removeAllChildren();
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TapBubble)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
