// The script players' hot paths on the game's real content:
// - advancing a line that changes the figure (new layout and head), with warm caches;
// - advancing a line that keeps the figure;
// - one frame of a running letter-by-letter reveal: time and heap allocations
//   (every allocation of the process, C libraries included);
// - building a StoryScene with warm caches.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "game/app/ScreenFlow.h"
#include "game/flow/GameFlow.h"
#include "game/script/StoryScene.h"
#include "game/state/DataManager.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kScript = "data/bench_script.csv";

std::string figure(int flow, const char* head) {
    char icon[16];
    std::snprintf(icon, sizeof icon, "chara%02d", flow);
    return std::string("node/chara/") + icon + ".csb@images/character/" + icon + "/body.png@images/character/" + icon +
           "/head_" + head + ".png";
}

enum class Figures { Alternate, Keep, None };

/// A long script whose lines alternate between two personalities' figures, keep one, or show none.
std::string script(Figures figures) {
    std::string text;
    const char* heads[] = {"normal", "shy", "sad", "anger"};
    for (int id = 1; id <= 2000; ++id) {
        const std::string chara = figures == Figures::Alternate ? figure(id % 2, heads[id % 4])
                                  : figures == Figures::Keep    ? figure(0, "normal")
                                                                : "";
        text += std::to_string(id) + "\tハル\t今日はいい天気だね。少し外に出てみようか。\t0\t\t" + chara +
                "\t\t0\t\tstory_calm.mp3\t\t\t\n";
    }
    return text;
}

class ScriptWorld {
public:
    explicit ScriptWorld(Figures figures) {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setSearchPaths({content_.path(), testing_support::sourcePath("content/res/")});
        files.setWritablePath(store_.path());
        content_.write(kScript, script(figures));
        engine::Clock::setFixedTime(1'700'000'000);
        engine::Director::getInstance().reset();
        DataManager& data = DataManager::getInstance();
        data.setTutorialNum(0);
        data.setNextFlow(1);
    }
    ~ScriptWorld() {
        engine::Director::getInstance().reset();
        engine::AutoreleasePool::getInstance().drain();
        engine::KeyValueStore::getInstance().close();
    }
    StoryScene* enter() {
        engine::Scene* scene = StoryScene::createScene("FILE", kScript);
        scene_ = static_cast<StoryScene*>(scene->getChildren().front());
        engine::Director::getInstance().runWithScene(scene);
        step(2);
        return scene_;
    }
    static void step(int frames) {
        for (int frame = 0; frame < frames; ++frame)
            engine::Director::getInstance().step(kFrame);
    }

private:
    // The game's own flow takes the screen's calls into the ads and other screens, as in play.
    GameFlow flow_;
    ScopedScreenFlow useFlow_{flow_};
    testing_support::TemporaryFolder content_;
    testing_support::TemporaryFolder store_;
    StoryScene* scene_ = nullptr;
};

void advanceLines(benchmark::State& state, Figures figures) {
    ScriptWorld world(figures);
    StoryScene* scene = world.enter();
    DataManager& data = DataManager::getInstance();
    for (int warm = 0; warm < 8; ++warm)
        scene->goNextStory();
    for (auto _ : state) {
        if (data.getStoryIndex() > 1990) {
            state.PauseTiming();
            data.setStoryIndex(10);
            engine::AutoreleasePool::getInstance().drain();
            state.ResumeTiming();
        }
        scene->goNextStory();
    }
    engine::AutoreleasePool::getInstance().drain();
}

void BM_AdvanceLineChangingTheFigure(benchmark::State& state) { advanceLines(state, Figures::Alternate); }
BENCHMARK(BM_AdvanceLineChangingTheFigure)->Unit(benchmark::kMicrosecond);

void BM_AdvanceLineKeepingTheFigure(benchmark::State& state) { advanceLines(state, Figures::Keep); }
BENCHMARK(BM_AdvanceLineKeepingTheFigure)->Unit(benchmark::kMicrosecond);

// Lines without a figure: a figure's blink every 4 s wakes its timeline, which is
// the engine's to account for, not the reveal's.
void BM_RevealFrame(benchmark::State& state) {
    ScriptWorld world(Figures::None);
    StoryScene* scene = world.enter();
    long allocations = 0;
    long frames = 0;
    int framesIntoLine = 0;
    for (auto _ : state) {
        if (framesIntoLine == 20) {
            // Every line has more than 20 letters: the reveal is still running here.
            state.PauseTiming();
            if (DataManager::getInstance().getStoryIndex() > 1990) DataManager::getInstance().setStoryIndex(10);
            scene->goNextStory();
            ScriptWorld::step(1);
            framesIntoLine = 0;
            state.ResumeTiming();
        }
        const long before = allocation_counter::count();
        engine::Director::getInstance().step(kFrame);
        allocations += allocation_counter::count() - before;
        ++frames;
        ++framesIntoLine;
    }
    state.counters["allocations_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0;
}
BENCHMARK(BM_RevealFrame)->Unit(benchmark::kMicrosecond);

void BM_BuildStoryScene(benchmark::State& state) {
    ScriptWorld world(Figures::Keep);
    world.enter();
    for (auto _ : state) {
        engine::Scene* scene = StoryScene::createScene("FILE", kScript);
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildStoryScene)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
