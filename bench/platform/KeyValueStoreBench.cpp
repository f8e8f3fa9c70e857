// What a store write costs the main thread: on a free store, and on a store
// another connection holds the write lock of (the write is held in memory;
// only the attempts pay the short busy wait).

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"

namespace {

class StoreFolder {
public:
    StoreFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pomeline-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern + "/";
        engine::KeyValueStore::getInstance().close();
        engine::FileUtils::getInstance().setWritablePath(path_);
        engine::KeyValueStore::getInstance().setIntegerForKey("Tutorial", 0);
    }
    ~StoreFolder() {
        engine::KeyValueStore::getInstance().close();
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    std::string database() const { return path_ + "store.sqlite"; }

private:
    std::string path_;
};

/// Another connection holding the write lock while alive.
class WriteLock {
public:
    explicit WriteLock(const std::string& path) {
        sqlite3_open(path.c_str(), &database_);
        sqlite3_exec(database_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    ~WriteLock() {
        sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(database_);
    }

private:
    sqlite3* database_ = nullptr;
};

void BM_WriteToAFreeStore(benchmark::State& state) {
    StoreFolder folder;
    auto& store = engine::KeyValueStore::getInstance();
    int value = 0;
    for (auto _ : state)
        store.setIntegerForKey("BackgroundTime", ++value);
}
BENCHMARK(BM_WriteToAFreeStore)->Unit(benchmark::kMicrosecond);

/// Every write while the lock is held; attempts are paced by the retry interval
/// (argument, milliseconds): 0 makes every write an attempt, the worst case.
void BM_WriteToALockedStore(benchmark::State& state) {
    StoreFolder folder;
    auto& store = engine::KeyValueStore::getInstance();
    store.setRetryInterval(std::chrono::milliseconds(state.range(0)));
    WriteLock lock(folder.database());
    int value = 0;
    for (auto _ : state)
        store.setIntegerForKey("BackgroundTime", ++value);
    store.setRetryInterval(std::chrono::milliseconds(1000));
}
BENCHMARK(BM_WriteToALockedStore)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
