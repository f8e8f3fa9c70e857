// Two real copies of the game on one data folder: the second says so in a
// message box and quits before the game starts; once the first has gone
// (even killed), the folder is free again.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/killtest/PipedChild.h"

namespace {

/// Only a guard against a hang: every wait below ends on the game's own output first.
constexpr std::chrono::minutes kHangGuard{3};

/// `pomeline` with `arguments`, its log (standard error) read as its output.
killtest::PipedChild startGame(const std::vector<std::string>& arguments) {
    std::string command = "exec '" + std::string(POMELINE_EXECUTABLE) + "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    return killtest::PipedChild({"/bin/sh", "-c", command + " 2>&1"});
}

struct GameRun {
    int status = -1;
    std::vector<std::string> lines;
    /// A line holds `text` (and `alsoOnTheLine`).
    bool said(const std::string& text, const std::string& alsoOnTheLine = "") const {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos && line.find(alsoOnTheLine) != std::string::npos) return true;
        return false;
    }
};

/// A short headless run of the game on `data` in `language` to its end.
GameRun playBriefly(const std::string& data, const std::string& language) {
    killtest::PipedChild game = startGame(
        {"--headless", "--frames", "30", "--lang", language, "--data-dir", data, "--server-url", "http://127.0.0.1:1"});
    GameRun run;
    const bool ended = game.readLines(std::chrono::steady_clock::now() + kHangGuard, [&run](const std::string& line) {
        run.lines.push_back(line);
        return true;
    });
    run.status = game.finish(ended ? 0 : SIGKILL);
    return run;
}

} // namespace

TEST(DataFolderLockTest, ASecondCopyOnTheSameFolderSaysSoAndQuitsAndTheFolderIsFreeOnceTheFirstHasGone) {
    testing_support::TemporaryFolder folder;
    const std::string data = folder.path() + "data";
    // The first copy plays on until it is killed: far more frames than this test lasts.
    killtest::PipedChild first =
        startGame({"--headless", "--frames", "2000000000", "--data-dir", data, "--server-url", "http://127.0.0.1:1"});
    ASSERT_TRUE(first.started());
    const bool holding = !first.readLines(std::chrono::steady_clock::now() + kHangGuard, [](const std::string& line) {
        return line.find("is held by this copy") == std::string::npos;
    });
    ASSERT_TRUE(holding) << "the first copy never took the folder";
    // Its output is left unread (closing the pipe would end it): once the pipe is full it waits, still holding.

    // Said in the game's language, through the platform message box.
    for (const auto& [language, title] :
         {std::pair{"ja", "ポムリーヌは起動中です"}, std::pair{"en", "Pomeline is already running"}}) {
        SCOPED_TRACE(language);
        const GameRun second = playBriefly(data, language);
        EXPECT_NE(second.status, 0);
        EXPECT_TRUE(second.said(std::string("message box: ") + title + ": ", data)) << "naming the folder";
        EXPECT_FALSE(second.said("##")) << "every placeholder is filled";
        // It quits before the game is launched (the display comes after the launch), so it never reaches the store.
        EXPECT_FALSE(second.said("render: "));
    }

    // Killed, the first copy leaves no stale lock behind.
    first.finish(SIGKILL);
    const GameRun afterwards = playBriefly(data, "en");
    EXPECT_EQ(afterwards.status, 0);
    EXPECT_TRUE(afterwards.said("is held by this copy"));
}
