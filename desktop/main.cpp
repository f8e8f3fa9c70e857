// pomeline: the game on the desktop, and the content team's layout previewer.

#include <iostream>
#include <string>
#include <vector>

#include "desktop/DesktopLoop.h"
#include "desktop/DesktopOptions.h"
#include "desktop/LayoutPreview.h"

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
    const desktop::DesktopOptions& options = *parsed.options;
    desktop::LayoutPreview preview(
        options.layoutFile.empty() ? desktop::LayoutPreview::sampleLayout : options.layoutFile,
        options.layoutFile.empty() ? desktop::LayoutPreview::sampleAnimation : options.animationName);
    desktop::DesktopLoop loop(options);
    return loop.run(preview);
}
