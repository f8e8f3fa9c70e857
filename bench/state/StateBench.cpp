// Speed of the game state's two heavy moments: building DataManager from the
// shipped content (first use at start-up) and saving a large state (every
// trip to the background).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "game/state/DataManager.h"
#include "game/state/DataManagerTesting.h"

namespace {

/// A store in a fresh temporary folder and the shipped Japanese content.
class BenchEnvironment {
public:
    BenchEnvironment() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pomeline-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern + "/";
        auto& files = engine::FileUtils::getInstance();
        files.setResourceRoot(POMELINE_SOURCE_DIR "/content");
        files.setSearchPaths({"res"});
        engine::KeyValueStore::getInstance().close();
        files.setWritablePath(folder_);
    }
    ~BenchEnvironment() {
        DataManagerTesting::resetInstance();
        engine::KeyValueStore::getInstance().close();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

private:
    std::string folder_;
};

/// Fills every saved history and map well beyond what a long game reaches;
/// `scripts` sets the size of the story history (60 gives about 13 KB of
/// "SaveData", 1800 about 390 KB).
void fillLargeState(DataManager& data, int scripts = 60) {
    for (int id = 1; id <= 11; ++id) {
        data.doneChara.push_back(id);
        data.doneStill.push_back(id);
        data.specialVoiceHistory[id] = "sp_voice_" + std::to_string(id);
        data.specialSceneHistory[id] = "event_chara" + std::to_string(id) + ".csv";
    }
    for (int script = 0; script < scripts; ++script) {
        const std::string name = "data/story/story_" + std::to_string(script) + ".csv";
        data.doneStory.push_back(name);
        for (int choice = 1; choice <= 30; ++choice)
            data.selectHistory[name].push_back(choice * 7);
    }
    for (int day = 1; day <= 40; ++day)
        data.doneStory.push_back("data/special/login_" + std::to_string(day) + ".csv");
    for (int place = 1; place <= 5; ++place) {
        data.tapCount[place] = place - 1;
        data.boyakiExp[place] = place;
        data.boyakiWord[place] = "カーテン開けるの面倒";
    }
    data.setExp(123456);
    data.setCurrentFlow(9);
    data.setNextFlow(10);
    data.setLapCount(3);
}

void BM_BuildDataManagerFromContent(benchmark::State& state) {
    BenchEnvironment environment;
    // A mid-game save, as on every start after the first.
    DataManager::getInstance().setExp(5000);
    DataManager::getInstance().writeSaveData();
    engine::KeyValueStore::getInstance().setIntegerForKey("Tutorial", 0);
    for (auto _ : state) {
        DataManagerTesting::resetInstance();
        benchmark::DoNotOptimize(&DataManager::getInstance());
    }
}
BENCHMARK(BM_BuildDataManagerFromContent)->Unit(benchmark::kMicrosecond);

void BM_SaveLargeState(benchmark::State& state) {
    BenchEnvironment environment;
    DataManager& data = DataManager::getInstance();
    fillLargeState(data, static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = data.getSaveDataText();
        engine::KeyValueStore::getInstance().setStringForKey("SaveData", text);
        bytes = text.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["us_per_KB"] = benchmark::Counter(static_cast<double>(bytes) / 1024 * 1e-6 * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveLargeState)->Arg(60)->Arg(1800)->Unit(benchmark::kMicrosecond);

// The same without the store, to tell encoding from the durable write.
void BM_EncodeLargeState(benchmark::State& state) {
    BenchEnvironment environment;
    DataManager& data = DataManager::getInstance();
    fillLargeState(data, static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = data.getSaveDataText();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["us_per_KB"] = benchmark::Counter(static_cast<double>(bytes) / 1024 * 1e-6 * state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EncodeLargeState)->Arg(60)->Arg(1800)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
