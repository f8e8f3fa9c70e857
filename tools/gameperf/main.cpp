// pomeline-gameperf: the performance of the whole game, measured along the
// autoplay's route (README.md of this folder says what each figure means).
//
//   pomeline-gameperf [--policy first|last|random:SEED] [--laps N | --flows N] [--until STAGE]
//                     [--draw sampled|every-frame] [--no-headless-lap]
//                     [--pomeline PATH] [--devserver PATH | --server-url URL]
//
// Plays the autoplay in this process from a fresh data folder with frames
// drawn by the software renderer at 750 x 1334 and prints, per screen on
// show, the frames, their rate and slowest, and the heap allocations of
// steady frames; then resident memory per lap, the time to the first
// picture, and the wall time of the play and of one headless lap played by
// `pomeline --headless --autoplay` as it normally runs (no frames drawn).
// Exit code 0 when every stage passed, 1 when the play failed, 2 on bad flags.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "desktop/autoplay/AutoplayBot.h"
#include "desktop/autoplay/ChoicePolicy.h"
#include "desktop/DesktopLoop.h"
#include "game/flow/GameApplication.h"
#include "tools/gameperf/FrameMeter.h"
#include "tools/gameperf/HeadlessLap.h"
#include "tools/gameperf/PerfReport.h"
#include "tools/gameperf/ProcessMemory.h"
#include "tools/gameperf/ScratchFolder.h"
#include "tools/killtest/DevServerProcess.h"

namespace {

/// Level-ups of one lap: the twelfth is the first of the next lap.
constexpr int kFlowsPerLap = 12;

struct Options {
    std::string policy = "first";
    int flows = 3 * kFlowsPerLap;
    gameperf::DrawEvery drawEvery = gameperf::DrawEvery::Sampled;
    bool headlessLap = true;
    std::string pomeline = POMELINE_EXECUTABLE;
    std::string devserver = DEVSERVER_PROGRAM;
    std::string serverUrl;
    /// The autoplay stage both plays stop after; empty plays them all.
    std::string lastStage;
    /// The screen (as the report names it) whose steady frames' allocations are traced; empty traces none.
    std::string tracedScreen;
};

const char* const kUsage = "usage: pomeline-gameperf [--policy first|last|random:SEED] [--laps N | --flows N]\n"
                           "                         [--until STAGE] [--trace-allocations SCREEN]\n"
                           "                         [--draw sampled|every-frame] [--no-headless-lap]\n"
                           "                         [--pomeline PATH] [--devserver PATH | --server-url URL]\n";

std::optional<int> positive(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < 1 || value > 1000) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--no-headless-lap") {
            options.headlessLap = false;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        const std::map<std::string, std::string*> texts = {
            {"--policy", &options.policy},       {"--pomeline", &options.pomeline},
            {"--devserver", &options.devserver}, {"--server-url", &options.serverUrl},
            {"--until", &options.lastStage},     {"--trace-allocations", &options.tracedScreen}};
        if (auto text = texts.find(flag); text != texts.end()) {
            *text->second = value;
        } else if (flag == "--laps" || flag == "--flows") {
            const std::optional<int> count = positive(value);
            if (!count) return std::nullopt;
            options.flows = flag == "--laps" ? *count * kFlowsPerLap : *count;
        } else if (flag == "--draw" && (value == "sampled" || value == "every-frame")) {
            options.drawEvery = value == "sampled" ? gameperf::DrawEvery::Sampled : gameperf::DrawEvery::Frame;
        } else {
            return std::nullopt;
        }
    }
    if (!autoplay::ChoicePolicy::parse(options.policy)) return std::nullopt;
    return options;
}

desktop::DesktopOptions gameOptions(const Options& options, const std::string& dataDirectory) {
    desktop::DesktopOptions game;
    game.headless = true;
    game.runGame = true;
    game.dataDirectory = dataDirectory;
    game.serverUrl = options.serverUrl;
    game.autoplayPolicy = options.policy;
    game.autoplayFlows = options.flows;
    // As `pomeline --autoplay` plays it: shares are posted.
    game.shareAnswer = "posted";
    game.windowTitle = std::string(GameApplication::getWindowSettings().name);
    return game;
}

/// The measured play; its figures go into `figures`. The result of the bot's play.
int playMeasured(const Options& options, gameperf::RunFigures& figures) {
    gameperf::ScratchFolder data;
    if (data.path().empty()) {
        std::cerr << "gameperf: no temporary folder for the game's data\n";
        return 1;
    }
    const auto began = gameperf::FrameMeter::Clock::now();
    desktop::DesktopLoop loop(gameOptions(options, data.path() + "/"));
    autoplay::AutoplayBot bot(loop, *autoplay::ChoicePolicy::parse(options.policy), options.flows);
    bot.setLastStage(options.lastStage);
    gameperf::FrameMeter meter(loop, options.drawEvery, began);
    if (!options.tracedScreen.empty()) meter.traceAllocations(options.tracedScreen);
    bot.setFrameObserver(&meter);
    const int result = loop.drive(bot, [&bot] { return bot.play(); });
    meter.finish();
    figures.drawnWallSeconds = std::chrono::duration<double>(gameperf::FrameMeter::Clock::now() - began).count();
    figures.peakKilobytes = gameperf::peakResidentKilobytes();
    if (result == 0) gameperf::printReport(meter, figures);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> parsed = parse(argc, argv);
    if (!parsed) {
        std::cerr << kUsage;
        return 2;
    }
    Options options = *parsed;
    gameperf::ScratchFolder serverData;
    std::optional<killtest::DevServerProcess> server;
    if (options.serverUrl.empty()) {
        server.emplace(options.devserver, serverData.path());
        options.serverUrl = server->getUrl();
        if (options.serverUrl.empty()) {
            std::cerr << "gameperf: the development server did not start (" << options.devserver << ")\n";
            return 1;
        }
    }
    gameperf::RunFigures figures;
    figures.policy = options.policy;
    figures.flows = options.flows;
    figures.drawEvery = options.drawEvery;
    if (options.headlessLap) {
        // One lap as the game's own command plays it, before the measured play (a machine at rest).
        figures.headlessLapFlows = std::min(options.flows, kFlowsPerLap);
        figures.headlessLap =
            gameperf::playHeadlessLap(options.pomeline, options.serverUrl, options.policy, figures.headlessLapFlows,
                                      options.lastStage);
        if (!figures.headlessLap) return 1;
    }
    return playMeasured(options, figures);
}
