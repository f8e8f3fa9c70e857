#pragma once
// The content team's previewer: an application that shows one layout file
// full screen and plays one of its animations in a loop; in a window it
// reloads the layout when its file changes on disk. The default run of
// `pomeline` shows the sample gallery (every widget and an animation) until
// the game's own application takes over.

#include <string>

#include "engine/platform/ApplicationDelegate.h"

namespace desktop {

class LayoutPreview : public engine::ApplicationDelegate {
public:
    /// The sample layout with every node type (content/res/layout/sample).
    static constexpr const char* sampleLayout = "layout/sample/Gallery.csb";
    /// The sample's looping animation.
    static constexpr const char* sampleAnimation = "Idle";

    /// `layoutFile`: a content name or a path to a layout file; `animation` may be empty (nothing plays);
    /// `watchFile`: show the layout again whenever its file changes (window runs).
    LayoutPreview(std::string layoutFile, std::string animation, bool watchFile);

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    std::string layoutFile_;
    std::string animation_;
    bool watchFile_;
};

} // namespace desktop
