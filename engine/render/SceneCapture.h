#pragma once
// Render-to-texture for the scene graph: draws a subtree into an off-screen
// texture of the requested size and reads it back as RGBA pixels, and saves
// captured images as PNG with alpha. Install it with
// RenderTextureBackend::install(&capture) once the renderer exists; the
// capture must outlive its installation.

#include "engine/render/SceneRenderer.h"
#include "engine/scene/RenderTexture.h"

namespace engine {

class SceneCapture : public RenderTextureBackend {
public:
    /// `renderer` must outlive the capture.
    explicit SceneCapture(SceneRenderer& renderer) : renderer_(renderer) {}

    bool renderNode(Node& root, RgbaImage& target) override;
    bool savePng(const RgbaImage& image, const std::string& fullPath) override;

private:
    SceneRenderer& renderer_;
};

} // namespace engine
