// pomeline-state on a store whose "SaveData" holds damage: it reports the
// state as the game would load it instead of crashing.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "tests/support/TestSupport.h"

namespace {

struct ToolRun {
    int status;
    std::string output;
};

// Runs the tool through the shell, so the arguments are split at spaces, and 2>&1 folds its error
// output into the text the test searches. A status of -1 means the pipe could not be opened or the
// command did not exit normally.
ToolRun runTool(const std::string& arguments) {
    const std::string command = std::string(POMELINE_STATE_TOOL) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, {}};
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, read);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

TEST(StateToolTest, ANumberBeyondADoubleInTheSavedStateIsReportedNotFatal) {
    testing_support::TemporaryFolder data;
    auto& store = engine::KeyValueStore::getInstance();
    store.close();
    engine::FileUtils::getInstance().setWritablePath(data.path());
    // 1e999 is beyond the largest double, about 1.8e308. It stands here once as a plain number and
    // once inside a string that itself holds JSON.
    store.setStringForKey("SaveData", R"({"Exp":1e999,"DoneChara":"[1e999]","Mood":55})");
    store.setIntegerForKey("Tutorial", 0);
    // The tool is a separate process working on the same folder, so this process lets go of the
    // store first.
    store.close();

    const ToolRun run =
        runTool("--content " + testing_support::sourcePath("content") + " --data-dir " + data.path() + " --mood -5");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("(Exp, DoneChara)"), std::string::npos) << run.output;
    // The saved mood of 55 changed by -5.
    EXPECT_NE(run.output.find("mood           50"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("saved"), std::string::npos) << run.output;

    // The key SaveDataBackupLatest holds the name of another key, and that one holds the damaged
    // text unchanged.
    const std::string backup = store.getStringForKey(store.getStringForKey("SaveDataBackupLatest"));
    EXPECT_EQ(backup, R"({"Exp":1e999,"DoneChara":"[1e999]","Mood":55})");
    EXPECT_NE(store.getStringForKey("SaveData").find("\"Mood\":50"), std::string::npos);
    store.close();
}
