// pomeline: the game on the desktop, and the content team's layout previewer.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "desktop/autoplay/AutoplayBot.h"
#include "desktop/DesktopLoop.h"
#include "desktop/DesktopOptions.h"
#include "desktop/LayoutPreview.h"
#include "desktop/SceneShortcut.h"
#include "desktop/ScreenTour.h"
#include "game/flow/GameApplication.h"
#include "game/flow/ScreenGraphDot.h"

// Options that only print are answered before any DesktopLoop is built. A game run then takes the
// first that applies of autoplay, tour, start scene and the plain game; without runGame the layout
// preview runs. Bad arguments return 2, printing returns 0, and otherwise the loop's result is the
// exit code.
int main(int argc, char** argv) {
    const desktop::ParseResult parsed = desktop::parseDesktopOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::cerr << "pomeline: " << parsed.error << "\n" << desktop::desktopUsage();
        return 2;
    }
    if (parsed.options->showHelp) {
        std::cout << desktop::desktopUsage();
        return 0;
    }
    if (parsed.options->printScreenGraph) {
        std::cout << screen_graph::toDot();
        return 0;
    }
    // "list" has to be caught here, since further down any non-empty tourShot is handed to
    // ScreenTour.
    if (parsed.options->tourShot == "list") {
        std::cout << desktop::ScreenTour::listing();
        return 0;
    }
    // A copy, because the parsed options are const and a game run still fills in the title and
    // share answer.
    desktop::DesktopOptions options = *parsed.options;
    if (options.runGame) {
        options.windowTitle = std::string(GameApplication::getWindowSettings().name);
        // The bot's shares are posted unless the run says otherwise, or its dialogs ask it.
        if (!options.autoplayPolicy.empty() && !options.autoplayDialogs && options.shareAnswer.empty())
            options.shareAnswer = "posted";
        // Built only after the options are complete, since they are passed to it here.
        desktop::DesktopLoop loop(options);
        if (!options.autoplayPolicy.empty()) {
            std::optional<autoplay::ChoicePolicy> policy = autoplay::ChoicePolicy::parse(options.autoplayPolicy);
            if (!policy) {
                std::cerr << "pomeline: --autoplay wants first, last or random:SEED, not '" << options.autoplayPolicy
                          << "'\n";
                return 2;
            }
            autoplay::AutoplayBot bot(loop, *policy, options.autoplayFlows);
            bot.setLastStage(options.autoplayLastStage);
            bot.setAnsweringDialogs(options.autoplayDialogs);
            // The lambda refers to the local bot, which lives until drive() has returned.
            return loop.drive(bot, [&bot] { return bot.play(); });
        }
        if (!options.tourShot.empty()) {
            desktop::ScreenTour tour(loop, options.tourShot);
            return loop.drive(tour, [&tour] { return tour.play(); });
        }
        if (!options.startScene.empty()) {
            desktop::SceneShortcut shortcut(options.startScene);
            return loop.run(shortcut);
        }
        GameApplication game;
        return loop.run(game);
    }
    desktop::DesktopLoop loop(options);
    // The sample gallery replaces both the layout file and the animation name, even when those
    // were given.
    const bool sample = options.sampleGallery;
    desktop::LayoutPreview preview(sample ? desktop::LayoutPreview::sampleLayout : options.layoutFile,
                                   sample ? desktop::LayoutPreview::sampleAnimation : options.animationName,
                                   !options.headless);
    return loop.run(preview);
}
