// Speed of the scene layer: one idle room-sized frame (with a count of heap
// allocations per frame), a custom event with ten listeners, loading a
// 200-node layout with its timeline, and entering a large scene whose nodes
// carry actions and timers.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

// --- allocation counting ----------------------------------------------------------

namespace {
// Relaxed order is enough for this counter: only the number matters, and no other data is handed
// between threads through it.
std::atomic<std::size_t> allocationCount{0};
} // namespace

// Replaces the global operator new for the whole program, so C++ allocations are counted, while
// direct calls to malloc are not. A size of 0 is raised to 1 because malloc(0) may return null,
// which would be mistaken here for running out of memory.
void* operator new(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// Counted once, through the single-object form it calls.
void* operator new[](std::size_t size) { return operator new(size); }
// Memory from operator new comes from malloc, so all four delete forms must hand it to free;
// replace them together or not at all.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

/// A layout of `nodes` nodes (a fifth of them texts) with a looping animation over a few of them.
std::string roomLayout(int nodes) {
    std::string json = R"({ "root": { "name": "Room", "size": [750, 1334], "children": [)";
    // A group and its nine children make ten nodes, so 200 gives 20 groups. The division drops a
    // remainder: 205 also gives 20.
    const int groups = nodes / 10;
    for (int group = 0; group < groups; ++group) {
        json += group ? "," : "";
        json += R"({ "name": "Group)" + std::to_string(group) + R"(", "position": [10, 10], "children": [)";
        for (int child = 0; child < 9; ++child) {
            json += child ? "," : "";
            const std::string name = "N" + std::to_string(child);
            // Of children 0 to 8, 0 and 5 become texts, 2, 4, 6 and 8 sprites, and 1, 3 and 7
            // buttons.
            if (child % 5 == 0) {
                json += R"({ "type": "Text", "name": ")" + name + R"(", "text": "Lv.12 さくら", "fontSize": 24 })";
            } else if (child % 2 == 0) {
                json += R"({ "type": "Sprite", "name": ")" + name + R"(", "texture": "none.png", "size": [40, 40] })";
            } else {
                json += R"({ "type": "Button", "name": ")" + name + R"(", "size": [80, 40], "position": [5, 5] })";
            }
        }
        json += "] }";
    }
    json += R"(] }, "animations": [ { "name": "Loop", "start": 0, "end": 60 } ], "timeline": [)";
    // The tracks name Group0 to Group4, so the layout needs at least 50 nodes for their targets to
    // exist. Each pass writes two tracks, the second for N1, which is a button in every group. The
    // comma between the two is part of the first string; the one between passes is added at the
    // top of the loop.
    for (int group = 0; group < 5; ++group) {
        json += group ? "," : "";
        json +=
            R"({ "node": "Group)" + std::to_string(group) +
            R"(", "property": "position", "frames": [ { "frame": 0, "value": [0, 0] }, { "frame": 60, "value": [30, 0] } ] },)";
        json +=
            R"({ "node": "Group)" + std::to_string(group) +
            R"(/N1", "property": "opacity", "frames": [ { "frame": 0, "value": 255 }, { "frame": 30, "value": 0 }, { "frame": 60, "value": 255 } ] })";
    }
    json += "] }";
    return json;
}

/// Writes the benchmark layouts into a temporary resource folder once.
class BenchContent {
public:
    BenchContent() {
        // The process id keeps two runs at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("pomeline-scene-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "bench");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a layout can be read from it.
        std::ofstream(folder_ / "bench" / "Room.json") << roomLayout(200);
        FileUtils::getInstance().setResourceRoot(folder_.string());
        FileUtils::getInstance().setSearchPaths({""});
    }
    ~BenchContent() {
        std::error_code error;
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        std::filesystem::remove_all(folder_, error);
    }

private:
    std::filesystem::path folder_;
};

// Built on the first call and kept until the program exits. A benchmark that loads the layout must
// call this first, since the constructor both writes the file and points FileUtils at it.
BenchContent& content() {
    static BenchContent instance;
    return instance;
}

/// About 300 nodes, 10 timers, 20 running actions and 5 looping timelines, nothing touched.
Scene* buildIdleRoom() {
    Scene* scene = Scene::create();
    Node* room = LayoutLoader::createNode("bench/Room.csb"); // 200 nodes
    scene->addChild(room);
    Node* extra = Node::create();
    scene->addChild(extra);
    for (int index = 0; index < 100; ++index) {
        Node* node = index % 2 ? static_cast<Node*>(Sprite::create()) : Node::create();
        node->setPosition(static_cast<float>(index), static_cast<float>(index));
        extra->addChild(node);
        if (index < 20) {
            // One pass lasts 0.5 + 0.25 + 0.5 + 0.25 = 1.5 s and moves 10 right, then 10 back, so
            // nodes do not drift away however long the benchmark runs.
            node->runAction(
                RepeatForever::create(Sequence::create({MoveBy::create(0.5f, {10, 0}), FadeTo::create(0.25f, 128),
                                                        MoveBy::create(0.5f, {-10, 0}), FadeTo::create(0.25f, 255)})));
        }
    }
    // Static, so the timers' lambda can use it without a capture and it outlives the scene that
    // holds them.
    static int ticks = 0;
    // The longest interval, 4 s, fits twice into the caller's 600 warm-up frames, which are 10 s
    // of game time.
    const float intervals[] = {0, 0.1f, 0.1f, 0.1f, 0.1f, 1.0f, 1.0f, 4.0f, 0.05f, 0.5f};
    for (int index = 0; index < 10; ++index) {
        scene->schedule([](float) { ++ticks; }, intervals[index], "timer" + std::to_string(index));
    }
    for (int index = 0; index < 5; ++index) {
        // Each run gets a timeline of its own, so five play side by side on the same room.
        Timeline* timeline = LayoutLoader::createTimeline("bench/Room.csb");
        room->runAction(timeline);
        timeline->play("Loop", true);
    }
    return scene;
}

void IdleRoomFrame(benchmark::State& state) {
    content();
    Director& director = Director::getInstance();
    director.reset();
    director.runWithScene(buildIdleRoom());
    // Warm up past every timer's first call and a few passes of every action and timeline.
    for (int frame = 0; frame < 600; ++frame)
        director.step(kFrame);
    // Read after the warm-up, so that building the scene and the first frames stay out of the
    // count.
    const std::size_t before = allocationCount.load();
    std::size_t frames = 0;
    for (auto _ : state) {
        director.step(kFrame);
        ++frames;
    }
    // Taken before the counters are filled in, because adding entries to that map allocates as
    // well.
    const std::size_t allocations = allocationCount.load() - before;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["running_actions"] = static_cast<double>(director.getActionManager().getNumberOfRunningActions());
    state.counters["timers"] = static_cast<double>(director.getScheduler().getTimerCount());
    director.reset();
}
BENCHMARK(IdleRoomFrame);

void DispatchCustomEventTenListeners(benchmark::State& state) {
    EventDispatcher& events = EventDispatcher::getInstance();
    int received = 0;
    for (int index = 0; index < 10; ++index) {
        events.addCustomEventListener("ExpNotification", [&received](const CustomEvent&) { ++received; });
    }
    // Read once the listeners are registered, so their own allocations are left out.
    const std::size_t before = allocationCount.load();
    for (auto _ : state) {
        events.dispatchCustomEvent("ExpNotification");
        benchmark::DoNotOptimize(received);
    }
    // A total for the whole loop, not a figure per dispatch; 0 means that no dispatch allocated.
    state.counters["allocations"] = static_cast<double>(allocationCount.load() - before);
    // The listeners hold a reference to the local `received`, so they must be gone before it is.
    // The library may also call this function several times, and listeners left behind would make
    // the next run dispatch to twenty.
    events.removeCustomEventListeners("ExpNotification");
}
BENCHMARK(DispatchCustomEventTenListeners);

void LoadLayoutWithTimeline200Nodes(benchmark::State& state) {
    content();
    Director::getInstance().reset();
    for (auto _ : state) {
        // Cold each time: the file is read and parsed, the tree and the timeline data are built.
        LayoutLoader::clearCache();
        Node* root = LayoutLoader::createNode("bench/Room.csb");
        Timeline* timeline = LayoutLoader::createTimeline("bench/Room.csb");
        benchmark::DoNotOptimize(root);
        benchmark::DoNotOptimize(timeline);
        // Draining inside the timed part makes the release of the tree and timeline count too, and
        // keeps passes from piling up in the pool.
        AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(LoadLayoutWithTimeline200Nodes)->Unit(benchmark::kMicrosecond);

/// `nodes` nodes in groups of 100; one in ten runs an action, one in fifty has a timer.
Scene* buildBusyScene(int nodes) {
    Scene* scene = Scene::create();
    Node* group = nullptr;
    for (int index = 0; index < nodes; ++index) {
        // Index 0 meets this condition, so `group` is set before its first use. With 2500 nodes
        // there are 25 groups, 250 actions and 50 timers.
        if (index % 100 == 0) {
            group = Node::create();
            scene->addChild(group);
        }
        Node* node = Node::create();
        group->addChild(node);
        if (index % 10 == 0) node->runAction(RepeatForever::create(MoveBy::create(1.0f, {10, 0})));
        if (index % 50 == 0) node->schedule([](float) {}, 0.1f, "tick");
    }
    return scene;
}

// The first frame of a scene: every node enters and resumes its own timers and actions.
void EnterBusyScene(benchmark::State& state) {
    Director& director = Director::getInstance();
    const int nodes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Dropping the scene of the pass before and building the new one both happen while the
        // clock is paused.
        director.reset();
        Scene* scene = buildBusyScene(nodes);
        state.ResumeTiming();
        director.runWithScene(scene);
        director.step(kFrame);
    }
    director.reset();
}
// The sizes double, so times that grow faster than twofold from one to the next show a cost that
// is worse than linear.
BENCHMARK(EnterBusyScene)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Replacing that scene: every node exits and is cleaned up (its actions and timers stop).
void LeaveBusyScene(benchmark::State& state) {
    Director& director = Director::getInstance();
    const int nodes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        director.reset();
        director.runWithScene(buildBusyScene(nodes));
        // The old scene gets a frame before the clock starts, so its entering is not charged to
        // its leaving.
        director.step(kFrame);
        Scene* next = Scene::create();
        state.ResumeTiming();
        director.replaceScene(next);
        // The frame after the request is timed as well, so the work is caught whether it falls in
        // the call or in the step.
        director.step(kFrame);
    }
    director.reset();
}
BENCHMARK(LeaveBusyScene)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
