#pragma once
// `--scene NAME`: launches the game, then opens one scene at once, so the
// room, a chapter, a conversation or a special scene can be played and looked
// at without going through the download scene first. Names: "room", "story" (the next flow's
// chapter), "talk", "movie", "album", "settings", "special:FILE" (a story-format script file).

#include <string>

#include "engine/platform/ApplicationDelegate.h"
#include "game/flow/GameApplication.h"

namespace desktop {

class SceneShortcut : public engine::ApplicationDelegate {
public:
    explicit SceneShortcut(std::string sceneName) : sceneName_(std::move(sceneName)) {}

    engine::SurfaceAttributes getSurfaceAttributes() const override { return game_.getSurfaceAttributes(); }
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override { game_.applicationDidEnterBackground(); }
    void applicationWillEnterForeground() override { game_.applicationWillEnterForeground(); }

    /// Opens the scene `name` over a launched game; false (with a log line) when there is no such scene.
    static bool open(const std::string& name);

private:
    GameApplication game_;
    std::string sceneName_;
};

} // namespace desktop
