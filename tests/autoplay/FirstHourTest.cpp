// A new player's first hour as the README's run command gives it: the development server on a free
// port of 127.0.0.1 with a clock of its own, its address read from its "listening" line, and the
// game in a window (the suite runs under Xvfb) on a fresh data folder, pointed at the server with
// --server-url. The bot plays the route a player takes, in one run: the download, the opening and
// its name entry, the tutorial, two personalities (their level-ups and chapters), the album, the
// settings (the saved name brings a dialog) and the share, whose answer the game's own dialog asks
// and the bot gives with Return ("Posted"), up to the fever the post starts. Every dialog on the
// way must show: a log line of one that could not fails the check, as does any stage not reached.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/autoplay/AutoplayRuns.h"
#include "tests/support/TestSupport.h"
#include "tools/killtest/DevServerProcess.h"
#include "tools/killtest/PipedChild.h"

namespace {

using autoplay_testing::joined;
using autoplay_testing::stageName;

/// The stages of the route, in play order; the share's checks include the fever its post starts.
const std::vector<std::string> kRoute = {"download",  "opening", "tutorial", "loginbonus", "levelup-1",
                                         "chapter-1", "talk-1",  "away-1",   "levelup-2",  "chapter-2",
                                         "talk-2",    "away-2",  "album",    "settings",   "share"};

/// What the log says of a dialog that could not be shown: a platform message box that cannot show
/// (engine/render/MessageBox.cpp), and an in-game dialog without a scene or a layout to show it with
/// (engine/ui/DialogLayer.cpp).
constexpr std::string_view kUnshownDialogs[] = {"message box: cannot show it", "dialog: no scene to show",
                                                "dialog: the layout "};

/// Everything the game printed, its log included, and its exit status.
autoplay_testing::GameRun playTheFirstHour(const std::string& serverUrl, const std::string& dataDirectory) {
    // The window opens on the display the suite runs under; sound goes nowhere.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    killtest::PipedChild game({POMELINE_EXECUTABLE, "--autoplay", "first", "--autoplay-flows", "2", "--autoplay-until",
                               "share", "--autoplay-dialogs", "--data-dir", dataDirectory, "--server-url", serverUrl},
                              killtest::PipedChild::Errors::Joined);
    autoplay_testing::GameRun run;
    game.readLines(killtest::PipedChild::kNoDeadline, [&run](const std::string& line) {
        run.lines.push_back(line);
        return true;
    });
    run.status = game.finish(0);
    return run;
}

/// The route's stages that passed, in the order they passed.
std::vector<std::string> stagesReached(const autoplay_testing::GameRun& run) {
    std::vector<std::string> reached;
    for (const std::string& line : run.lines)
        if (line.rfind("autoplay: stage ", 0) == 0 && line.find(" ok ") != std::string::npos)
            reached.push_back(stageName(line));
    return reached;
}

/// The lines that pass `test`.
template <class Test> std::vector<std::string> linesWhere(const autoplay_testing::GameRun& run, Test test) {
    std::vector<std::string> found;
    std::copy_if(run.lines.begin(), run.lines.end(), std::back_inserter(found), test);
    return found;
}

bool saysADialogWasNotShown(const std::string& line) {
    return std::any_of(std::begin(kUnshownDialogs), std::end(kUnshownDialogs),
                       [&line](std::string_view unshown) { return line.find(unshown) != std::string::npos; });
}

} // namespace

TEST(FirstHourTest, ANewPlayerReachesAFeverThroughTheShareDialogInAWindowWithEveryDialogShown) {
    testing_support::TemporaryFolder serverData;
    testing_support::TemporaryFolder gameData;
    killtest::DevServerProcess server(DEVSERVER_PROGRAM, serverData.path(), killtest::DevServerProcess::Clock::Own);
    ASSERT_FALSE(server.getUrl().empty()) << "the development server gave no address";
    const autoplay_testing::GameRun run = playTheFirstHour(server.getUrl(), gameData.path());

    const std::vector<std::string> stageFailures =
        linesWhere(run, [](const std::string& line) { return line.find(" FAILED: ") != std::string::npos; });
    EXPECT_EQ(stagesReached(run), kRoute) << joined(stageFailures);
    EXPECT_EQ(linesWhere(run, saysADialogWasNotShown), std::vector<std::string>{}) << "dialogs that did not show";
    // The post was answered in the game's dialog, by the window's Return key, not by the host on the player's behalf.
    const std::vector<std::string> posted = linesWhere(run, [](const std::string& line) {
        return line.starts_with("autoplay: dialog \"Share to ") && line.ends_with("\" answered Posted (Return)");
    });
    EXPECT_EQ(posted.size(), 1u) << "the share dialog answered Posted by Return";
    EXPECT_EQ(run.status, 0) << joined(run.lines);
}
