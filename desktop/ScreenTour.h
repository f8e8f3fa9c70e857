#pragma once
// `--tour SHOT`: launches the game, opens one screen and brings it into the
// state a reviewer should see (a popup open, a choice on show, a fever
// running) through the game's own scenes, buttons and taps, then stops so the
// run's screenshot shows it. tools/screen-tour/screen-tour.sh runs every shot
// in both languages; `--tour list` prints the shots, one a line, each with
// the data folder it wants: "fresh" (a new game) or "played" (a game played
// past the tutorial and a few personalities).

#include <functional>
#include <string>
#include <vector>

#include "desktop/DesktopLoop.h"
#include "desktop/SteppedPlay.h"
#include "engine/base/Geometry.h"
#include "engine/platform/ApplicationDelegate.h"
#include "game/flow/GameApplication.h"

namespace engine {
class Node;
} // namespace engine

namespace desktop {

class ScreenTour : public engine::ApplicationDelegate, public SteppedPlay {
public:
    struct Shot {
        std::string name;
        /// True when the shot wants a new game's data folder.
        bool fresh = false;
        /// Reaches the shot's state; returns what went wrong, empty when it is on show.
        std::function<std::string(ScreenTour&)> reach;
    };

    ScreenTour(DesktopLoop& loop, std::string shotName);

    static const std::vector<Shot>& shots();
    /// Every shot as "NAME fresh|played" lines.
    static std::string listing();

    engine::SurfaceAttributes getSurfaceAttributes() const override { return game_.getSurfaceAttributes(); }
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override { game_.applicationDidEnterBackground(); }
    void applicationWillEnterForeground() override { game_.applicationWillEnterForeground(); }

    /// Drives the frames to the shot; 0 when it is on show and passes the layout audit
    /// (LayoutAudit.h: texts fit, no control under an ad view; each finding one "layout-audit:"
    /// line on stdout), else 1.
    int play();

    // What the shots are made of.
    void step(int frames) override;

private:
    void stepFrameWithoutClock() override;
    int audit() const;

    DesktopLoop& loop_;
    GameApplication game_;
    std::string shotName_;
    long frames_ = 0;
};

} // namespace desktop
