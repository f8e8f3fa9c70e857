#pragma once
// Render-to-texture for the scene graph: draws a subtree into an off-screen
// texture of the requested size and reads it back as RGBA pixels, and saves
// captured images as PNG with alpha on its own worker thread (PngSaveQueue).
// Install it with RenderTextureBackend::install(&capture) once the renderer
// exists; the capture must outlive its installation. Destroying it waits for
// the saves still queued.

#include "engine/render/PngSaveQueue.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/RenderTexture.h"

namespace engine {

class SceneCapture : public RenderTextureBackend {
public:
    /// `renderer` must outlive the capture.
    explicit SceneCapture(SceneRenderer& renderer) : renderer_(renderer) {}

    bool renderNode(Node& root, RgbaImage& target) override;
    bool startSavingPng(RgbaImage image, std::string fullPath, std::function<void(bool saved)> finished) override;
    /// Blocks until every save started so far has ended and reported (for tests and orderly shutdowns).
    void waitForSaves() { saves_.waitUntilIdle(); }

private:
    SceneRenderer& renderer_;
    PngSaveQueue saves_;
};

} // namespace engine
