// A game killed with SIGKILL while it saves over and over must start again
// from one whole saved state, never from a torn one.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/platform/KeyValueStore.h"
#include "game/state/DataManagerTesting.h"
#include "tests/state/StateTestFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

// Every save differs in Exp and in the length of its histories, so a save
// that mixed two generations would not match itself.
[[noreturn]] void saveForever(const std::function<void()>& ready) {
    DataManager& data = DataManager::getInstance();
    for (int generation = 1;; ++generation) {
        data.setExp(generation);
        data.doneChara.push_back(generation);
        data.selectHistory["data/story/story_00.csv"].push_back(generation);
        data.writeSaveData();
        if (generation == 1) ready();
    }
}

} // namespace

using SaveKillTest = StateTest;

TEST_F(SaveKillTest, AKilledSaveLoopLeavesAWholeState) {
    auto& store = engine::KeyValueStore::getInstance();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        store.removeKey("SaveData");
        store.setIntegerForKey("Tutorial", 0);
        store.close();
        DataManagerTesting::resetInstance();
        const pid_t child = testing_support::forkWhenReady(saveForever);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + 41 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        testing_support::LogCapture log;
        DataManager& data = rebuild();
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        const int generation = data.getExp();
        ASSERT_GT(generation, 0);
        ASSERT_EQ(data.doneChara.size(), static_cast<std::size_t>(generation));
        EXPECT_EQ(data.doneChara.back(), generation);
        EXPECT_EQ(data.selectHistory["data/story/story_00.csv"].size(), static_cast<std::size_t>(generation));
    }
}
