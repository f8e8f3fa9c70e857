#pragma once
// The scene of the layout previewer: one layout full screen, one of its
// animations looping. When asked to watch, it reads the layout file again
// twice a second, with the pictures, particle files and included layouts it
// names, and rebuilds itself when any of them changed, so an author sees an
// edit or a rebuilt picture at once without restarting.

#include <string>

#include "engine/scene/Scene.h"

namespace desktop {

class LayoutPreviewScene : public engine::Scene {
public:
    static constexpr float kWatchInterval = 0.5f;

    /// `layoutFile`: a content name or a full path; `animation` may be empty (nothing plays).
    static LayoutPreviewScene* create(std::string layoutFile, std::string animation, bool watchFile);

    /// Rebuilds the layout when its file or a file it names differs from what is shown; true when it did.
    bool reloadIfChanged();
    /// The root of the layout shown now.
    engine::Node* getLayoutRoot() const { return root_; }
    int getReloadCount() const { return reloads_; }

private:
    LayoutPreviewScene(std::string layoutFile, std::string animation, bool watchFile);
    bool init() override;
    void show();
    /// The layout's text and the bytes of every file it names (two levels deep), as one text.
    std::string readFiles() const;

    std::string layoutFile_;
    std::string animation_;
    bool watchFile_;
    std::string shownFiles_;
    engine::Node* root_ = nullptr;
    int reloads_ = 0;
};

} // namespace desktop
