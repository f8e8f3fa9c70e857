// A process killed with SIGKILL in the middle of a loop of saves must leave
// every key at a value that was completely written.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace {

// A large value whose every byte depends on the generation, so a torn write is visible.
std::string saveText(int generation) {
    std::string text = "{\"Generation\":" + std::to_string(generation) + ",\"History\":\"";
    for (int index = 0; index < 20'000; ++index)
        text.push_back(static_cast<char>('a' + (generation + index) % 26));
    text += "\"}";
    return text;
}

int generationOf(const std::string& text) {
    const auto start = text.find(':') + 1;
    return std::stoi(text.substr(start, text.find(',') - start));
}

[[noreturn]] void saveForever(const std::function<void()>& ready) {
    auto& store = engine::KeyValueStore::getInstance();
    for (int generation = 1;; ++generation) {
        store.setStringForKey("SaveData", saveText(generation));
        store.setIntegerForKey("Generation", generation);
        if (generation == 1) ready();
    }
}

} // namespace

TEST(KeyValueStoreKillTest, SavesInterruptedByKillLeaveWholeValues) {
    testing_support::TemporaryFolder folder;
    auto& store = engine::KeyValueStore::getInstance();
    store.close();
    engine::FileUtils::getInstance().setWritablePath(folder.path());

    for (int round = 0; round < 5; ++round) {
        store.removeKey("SaveData");
        store.removeKey("Generation");
        store.close();
        const pid_t child = testing_support::forkWhenReady(saveForever);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + 37 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string saved = store.getStringForKey("SaveData");
        const int generation = store.getIntegerForKey("Generation");
        ASSERT_FALSE(saved.empty());
        const int savedGeneration = generationOf(saved);
        EXPECT_EQ(saved, saveText(savedGeneration)) << "torn value in round " << round;
        // "Generation" is written right after "SaveData", so it is either equal or one behind.
        EXPECT_TRUE(generation == savedGeneration || generation == savedGeneration - 1);
    }
    store.close();
}
