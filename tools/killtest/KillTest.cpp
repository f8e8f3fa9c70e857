// pomeline-killtest: plays the game with `pomeline --autoplay`, kills it with
// SIGKILL at a random moment, starts it again on the same data folder, and so
// on; every restart must open a consistent saved state, and every chapter or
// conversation that ended must already be in the store (ResumeChecker.h).
//
//   pomeline-killtest --pomeline PATH [--devserver PATH] [--runs N] [--seed S]
//                     [--data-dir DIR] [--flows F] [--longest-ms M]
//
// With --devserver the development server runs beside the game for its
// package download (on a free port); without it the game's default server
// must be there.
//
// Prints one summary line (runs, kills, finished runs, restarts checked,
// chapters and conversations ended and those left unsaved, torn and lost
// saves, wall time); exit code 0 when no restart found a torn or lost save,
// no end was left unsaved and no run failed a stage, whether it started on a
// fresh folder or resumed after a kill.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tools/killtest/DevServerProcess.h"
#include "tools/killtest/PipedChild.h"
#include "tools/killtest/ResumeChecker.h"

namespace {

struct Options {
    std::string pomeline;
    std::string devserver;
    /// Set once the development server listens.
    std::string serverUrl;
    int runs = 5;
    unsigned seed = 1;
    std::string dataDirectory;
    int flows = 2;
    int longestMilliseconds = 400;
};

const char* const kUsage = "usage: pomeline-killtest --pomeline PATH [--devserver PATH] [--runs N] [--seed S]\n"
                           "                         [--data-dir DIR] [--flows F] [--longest-ms M]\n";

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    const std::map<std::string, std::string*> texts = {
        {"--pomeline", &options.pomeline}, {"--devserver", &options.devserver}, {"--data-dir", &options.dataDirectory}};
    const std::map<std::string, int*> numbers = {
        {"--runs", &options.runs}, {"--flows", &options.flows}, {"--longest-ms", &options.longestMilliseconds}};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        char* end = nullptr;
        if (auto text = texts.find(flag); text != texts.end()) {
            *text->second = value;
        } else if (auto number = numbers.find(flag); number != numbers.end()) {
            const long parsed = std::strtol(value.c_str(), &end, 10);
            if (*end || parsed < 0) return std::nullopt;
            *number->second = static_cast<int>(parsed);
        } else if (flag == "--seed") {
            options.seed = static_cast<unsigned>(std::strtoul(value.c_str(), &end, 10));
            if (*end) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || options.pomeline.empty()) return std::nullopt;
    return options;
}

/// The command line of one run of the game.
std::vector<std::string> gameRun(const Options& options, int flows) {
    std::vector<std::string> arguments = {
        options.pomeline,   "--headless",          "--autoplay", "random:" + std::to_string(options.seed),
        "--autoplay-flows", std::to_string(flows), "--data-dir", options.dataDirectory};
    if (!options.serverUrl.empty()) arguments.insert(arguments.end(), {"--server-url", options.serverUrl});
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> parsed = parse(argc, argv);
    if (!parsed) {
        std::cerr << kUsage;
        return 2;
    }
    Options options = *parsed;
    // The game's runs need no sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (options.dataDirectory.empty())
        options.dataDirectory =
            (std::filesystem::temp_directory_path() / ("pomeline-killtest-" + std::to_string(getpid()))).string();
    std::error_code error;
    std::filesystem::remove_all(options.dataDirectory, error);
    std::filesystem::create_directories(options.dataDirectory, error);

    std::optional<killtest::DevServerProcess> server;
    if (!options.devserver.empty()) {
        server.emplace(options.devserver, options.dataDirectory + "-server");
        options.serverUrl = server->getUrl();
        if (options.serverUrl.empty()) {
            std::cerr << "pomeline-killtest: the development server " << options.devserver << " did not start\n";
            return 1;
        }
    }

    killtest::ResumeChecker checker;
    std::mt19937 random(options.seed);
    std::uniform_int_distribution<int> killAfter(0, options.longestMilliseconds);
    int killed = 0, finished = 0, failed = 0;
    const auto began = std::chrono::steady_clock::now();
    // The last run is not killed: it checks the restart after the last kill and plays to its end.
    for (int run = 0; run <= options.runs; ++run) {
        const bool last = run == options.runs;
        killtest::PipedChild game(gameRun(options, last ? 0 : options.flows));
        if (!game.started()) {
            std::cerr << "pomeline-killtest: could not start " << options.pomeline << "\n";
            return 1;
        }
        const auto deadline = last ? killtest::PipedChild::kNoDeadline
                                   : std::chrono::steady_clock::now() + std::chrono::milliseconds(killAfter(random));
        std::string failure;
        const bool ended = game.readLines(deadline, [&](const std::string& line) {
            checker.readLine(line);
            if (line.find(" FAILED: ") != std::string::npos) failure = line;
            return true;
        });
        const int status = game.finish(ended ? 0 : SIGKILL);
        if (!ended) {
            ++killed;
        } else if (status == 0) {
            ++finished;
        } else {
            ++failed;
            std::cerr << "pomeline-killtest: run " << run << " ended with " << status << ": " << failure << "\n";
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    for (const std::string& problem : checker.getProblems())
        std::cerr << "pomeline-killtest: " << problem << "\n";
    std::printf("killtest: runs=%d killed=%d finished=%d failed=%d checkpoints=%d "
                "restarts-checked=%d script-ends=%d unsaved-ends=%d torn=%d lost=%d wall=%.1f s\n",
                options.runs + 1, killed, finished, failed, checker.getCheckpointCount(), checker.getResumesChecked(),
                checker.getFinishedCount(), checker.getUnsavedFinishCount(), checker.getTornCount(),
                checker.getLostCount(), seconds);
    const bool consistent = checker.getProblems().empty() && failed == 0;
    if (consistent) std::filesystem::remove_all(options.dataDirectory, error);
    server.reset();
    std::filesystem::remove_all(options.dataDirectory + "-server", error);
    return consistent ? 0 : 1;
}
