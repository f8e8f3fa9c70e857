// The steady frames of the script scenes, stepped and drawn (software renderer,
// 750 x 1334) as a window would: the heap allocations per frame (every
// allocation of the process, C libraries included; the goal is none) beside the
// frame's time. The chapter (StoryScene), the conversation (TalkScene) and the
// login voice (SpecialScene) each play a script of long lines with a figure on
// a background, in three states:
// - Waiting: a line fully shown, the marker looping, ten seconds after it began;
// - Revealing: the letters of a line appearing one by one, from its third
//   frame on (a new line and its first frame show new content and may
//   allocate; the frames measured are those of lines already started);
// - Choice: the choice popup waiting for the player, ten seconds after it opened.
//
// POMELINE_TRACE_ALLOCATIONS=N prints where the first N allocations of the
// measured frames are made (tests/support/AllocationTrace.h).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "game/app/ScreenFlow.h"
#include "game/flow/GameFlow.h"
#include "game/script/SpecialScene.h"
#include "game/script/StoryScene.h"
#include "game/script/TalkScene.h"
#include "game/state/DataManager.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AllocationTrace.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kNow = 1'700'000'000;
constexpr int kSettleFrames = 600;
constexpr const char* kStoryFile = "data/bench_story.csv";
// The conversation of the first personality (flow 1), shadowing the game's own.
constexpr const char* kTalkFile = "data/talk/talk_01.csv";
constexpr int kLines = 200;
// Frames of a line left out of the measure: the new line and its first frame.
constexpr int kNewLineFrames = 2;
// Measured frames of each line: its letters take 3 frames each to appear.
constexpr int kRevealFramesPerLine = 30;

constexpr const char* kFigure = "node/chara/chara01.csb@images/character/chara01/body.png@images/character/chara01/"
                                "head_normal.png";
/// The chapters' own lines of at least kLongLine letters, so that every line brings letters of its own.
std::vector<std::string> chapterLines() {
    constexpr int kLongLine = kRevealFramesPerLine / 2;
    std::vector<std::string> lines;
    for (int chapter = 0; chapter <= 9; ++chapter) {
        char name[64];
        std::snprintf(name, sizeof name, "content/res/data/story/story_%02d.csv", chapter);
        std::ifstream file(testing_support::sourcePath(name));
        for (std::string row; std::getline(file, row);) {
            std::istringstream columns(row);
            std::string id, speaker, text;
            std::getline(columns, id, '\t');
            std::getline(columns, speaker, '\t');
            std::getline(columns, text, '\t');
            const auto letters =
                std::count_if(text.begin(), text.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
            if (speaker.rfind("select:", 0) != 0 && letters >= kLongLine) lines.push_back(text);
        }
    }
    if (lines.empty()) lines.push_back("今日はいい天気だね。少し外に出てみようか。");
    return lines;
}

/// The text of line `id` (from 1) of the scripts below.
const std::string& lineText(int id) {
    static const std::vector<std::string> lines = chapterLines();
    return lines[static_cast<std::size_t>(id - 1) % lines.size()];
}

/// Lines 1 .. kLines - 2 to read, then a choice of two (which the Choice state opens by advancing to it).
std::string storyScript() {
    std::string text;
    for (int id = 1; id <= kLines; ++id) {
        const bool choice = id > kLines - 2;
        text += std::to_string(id) + "\t" + (choice ? "select:2" : "ハル") + "\t" +
                (choice ? "一緒に行こう" : lineText(id)) + "\t" + (choice ? "1" : "0") + "\t\t" + kFigure +
                "\timages/bg/room/room_01.png\t0\t\tstory_calm.mp3\t\t\t\n";
    }
    return text;
}

std::string talkScript() {
    std::string text = "Pattern\tId\tName\tDescription\tJump\tLove\tChara\tBackground\tBgm\tSe\tVoice\n";
    for (int id = 1; id <= kLines; ++id) {
        const bool choice = id > kLines - 2;
        text += "1\t" + std::to_string(id) + "\t" + (choice ? "select:2" : "ハル") + "\t" +
                (choice ? "一緒に行こう" : lineText(id)) + "\t" + (choice ? "1" : "0") + "\t0\t" + kFigure +
                "\timages/bg/room/room_01.png\t\t\t\n";
    }
    return text;
}

/// Drives one script scene: shows its next line (or opens the choice at the cursor).
struct ScriptScreen {
    const char* name;
    std::function<engine::Scene*()> enter;
    std::function<void(engine::Node&)> advance;
};

template <typename Player> Player& player(engine::Node& layer) { return static_cast<Player&>(layer); }

const ScriptScreen kScenes[] = {
    {"Story", [] { return StoryScene::createScene("FILE", kStoryFile); },
     [](engine::Node& layer) { player<StoryScene>(layer).goNextStory(); }},
    {"Talk", [] { return TalkScene::createScene(); },
     [](engine::Node& layer) { player<TalkScene>(layer).goNextTalk(); }},
    {"LoginVoice", [] { return SpecialScene::createScene("LOGIN", kStoryFile); },
     [](engine::Node& layer) { player<SpecialScene>(layer).goNextStory(); }},
};

/// A player past the tutorial, at the first personality, on the first line of the scene; the clock stands still.
class ScriptScreenWorld {
public:
    explicit ScriptScreenWorld(const ScriptScreen& screen) : screen_(screen) {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setSearchPaths({content_.path(), testing_support::sourcePath("content/res/")});
        files.setWritablePath(store_.path());
        content_.write(kStoryFile, storyScript());
        content_.write(kTalkFile, talkScript());
        engine::Clock::setFixedTime(kNow);
        engine::Director::getInstance().reset();
        DataManager& data = DataManager::getInstance();
        data.setTutorialNum(0);
        data.setNextFlow(1);
        data.setCurrentFlow(1);
        TalkScene::setPatternSeed(7);
        engine::Scene* scene = screen.enter();
        layer_ = scene->getChildren().front();
        engine::Director::getInstance().runWithScene(scene);
        const engine::Size design = engine::Director::getInstance().getDesignResolutionSize();
        device_ = engine::RenderDevice::createHeadless(static_cast<int>(design.width), static_cast<int>(design.height));
        renderer_ = std::make_unique<engine::SceneRenderer>(*device_);
        frames(kNewLineFrames);
    }
    ~ScriptScreenWorld() {
        renderer_.reset();
        device_.reset();
        engine::Director::getInstance().reset();
        engine::AutoreleasePool::getInstance().drain();
        engine::KeyValueStore::getInstance().close();
    }
    void frames(int count) {
        engine::Director& director = engine::Director::getInstance();
        for (int frame = 0; frame < count; ++frame) {
            director.step(kFrame);
            renderer_->drawFrame(director.getDrawnScene());
        }
    }
    void advance() { screen_.advance(*layer_); }
    /// Shows lines 2 .. kLines - 2, then opens the choice after them.
    void openChoice() {
        for (int line = 2; line <= kLines - 1; ++line)
            advance();
    }

private:
    // The game's own flow takes the scenes' calls into the ads and other screens, as in play.
    GameFlow flow_;
    ScopedScreenFlow useFlow_{flow_};
    testing_support::TemporaryFolder content_;
    testing_support::TemporaryFolder store_;
    const ScriptScreen& screen_;
    engine::Node* layer_ = nullptr;
    std::unique_ptr<engine::RenderDevice> device_;
    std::unique_ptr<engine::SceneRenderer> renderer_;
};

int tracedAllocations() {
    const char* wanted = std::getenv("POMELINE_TRACE_ALLOCATIONS");
    return wanted ? std::atoi(wanted) : 0;
}

/// Counts (and traces) the allocations of the frames measured between start() and stop().
class FrameAllocations {
public:
    explicit FrameAllocations(std::string name) : name_(std::move(name)), traced_(tracedAllocations()) {}
    void start() {
        if (traced_ > 0) {
            if (started_)
                allocation_trace::resume(traced_ - allocation_trace::recorded());
            else
                allocation_trace::start(traced_);
        }
        started_ = true;
        before_ = allocation_counter::count();
    }
    void stop() {
        allocations_ += allocation_counter::count() - before_;
        if (traced_ > 0) allocation_trace::stop();
    }
    void report(benchmark::State& state, long frames) const {
        if (traced_ > 0) {
            std::fprintf(stderr, "%s:\n", name_.c_str());
            allocation_trace::print(stderr);
        }
        if (allocation_counter::isCounting() && frames > 0)
            state.counters["allocs_per_frame"] = static_cast<double>(allocations_) / static_cast<double>(frames);
    }

private:
    std::string name_;
    int traced_;
    bool started_ = false;
    long before_ = 0;
    long allocations_ = 0;
};

void measureSteadyFrames(benchmark::State& state, ScriptScreenWorld& world, const std::string& name) {
    world.frames(kSettleFrames);
    FrameAllocations allocations(name);
    allocations.start();
    for (auto _ : state)
        world.frames(1);
    allocations.stop();
    allocations.report(state, state.iterations());
}

void measureWaiting(benchmark::State& state, const ScriptScreen& screen, const std::string& name) {
    ScriptScreenWorld world(screen);
    measureSteadyFrames(state, world, name);
}

void measureChoice(benchmark::State& state, const ScriptScreen& screen, const std::string& name) {
    ScriptScreenWorld world(screen);
    world.openChoice();
    measureSteadyFrames(state, world, name);
}

void measureRevealing(benchmark::State& state, const ScriptScreen& screen, const std::string& name) {
    ScriptScreenWorld world(screen);
    // The first line shown whole and the screen's first pictures drawn in each of their kinds.
    world.frames(kSettleFrames);
    FrameAllocations allocations(name);
    long frames = 0;
    int frameOfLine = kRevealFramesPerLine;
    int linesLeft = kLines - 3;
    for (auto _ : state) {
        if (frameOfLine == kRevealFramesPerLine) {
            state.PauseTiming();
            if (linesLeft-- == 0) {
                state.SkipWithError("the script ran out of lines");
                break;
            }
            world.advance();
            world.frames(kNewLineFrames);
            frameOfLine = 0;
            state.ResumeTiming();
        }
        allocations.start();
        world.frames(1);
        allocations.stop();
        ++frames;
        ++frameOfLine;
    }
    allocations.report(state, frames);
}

using Measure = void (*)(benchmark::State&, const ScriptScreen&, const std::string&);

const bool kRegistered = [] {
    const std::pair<const char*, Measure> states[] = {
        {"Waiting", measureWaiting}, {"Revealing", measureRevealing}, {"Choice", measureChoice}};
    for (const ScriptScreen& screen : kScenes) {
        for (const auto& [stateName, measure] : states) {
            const std::string name = std::string("BM_SteadyFrame/") + screen.name + "/" + stateName;
            benchmark::RegisterBenchmark(
                name.c_str(), [&screen, measure, name](benchmark::State& state) { measure(state, screen, name); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(stateName == std::string("Revealing") ? 1500 : 300);
        }
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
