#pragma once
// The scene of the layout previewer: one layout full screen, one of its
// animations looping. When asked to watch, it reads the layout file again
// twice a second and rebuilds itself when the text changed, so an author sees
// an edit (or a rebuilt picture's layout) at once without restarting.

#include <string>

#include "engine/scene/Scene.h"

namespace desktop {

class LayoutPreviewScene : public engine::Scene {
public:
    static constexpr float kWatchInterval = 0.5f;

    /// `layoutFile`: a content name or a full path; `animation` may be empty (nothing plays).
    static LayoutPreviewScene* create(std::string layoutFile, std::string animation, bool watchFile);

    /// Rebuilds the layout when its file's text differs from the text shown; true when it did.
    bool reloadIfChanged();
    /// The root of the layout shown now.
    engine::Node* getLayoutRoot() const { return root_; }
    int getReloadCount() const { return reloads_; }

private:
    LayoutPreviewScene(std::string layoutFile, std::string animation, bool watchFile);
    bool init() override;
    void show();
    std::string readLayoutText() const;

    std::string layoutFile_;
    std::string animation_;
    bool watchFile_;
    std::string shownText_;
    engine::Node* root_ = nullptr;
    int reloads_ = 0;
};

} // namespace desktop
