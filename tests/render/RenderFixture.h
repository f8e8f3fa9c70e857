#pragma once
// Headless drawing for the render tests: a software canvas of the design
// size with a scene renderer and the render-texture backend installed, and
// the search paths set to the test pictures and layouts, then the content.

#include <memory>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneCapture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Scene.h"

namespace render_testing {

class RenderFixture {
public:
    RenderFixture();
    ~RenderFixture();

    /// A scene holding the layout `name` (content name), with `animation` playing in a loop when given.
    static engine::Scene* createLayoutScene(const std::string& name, const std::string& animation = "");
    /// Draws one frame of the Director's drawn scene and returns the canvas.
    engine::Image drawFrame();

    engine::RenderDevice& getDevice() { return *device_; }
    engine::SceneRenderer& getRenderer() { return *renderer_; }
    /// The installed render-texture backend, to wait for its background saves.
    engine::SceneCapture& getCapture() { return *capture_; }

private:
    std::unique_ptr<engine::RenderDevice> device_;
    std::unique_ptr<engine::SceneRenderer> renderer_;
    std::unique_ptr<engine::SceneCapture> capture_;
};

/// Compares `actual` with the golden picture tests/render/golden/<goldenName> (±2 per channel).
/// With POMELINE_UPDATE_GOLDENS=1 in the environment it writes the golden instead.
/// On a mismatch the picture drawn is kept beside the build's test output to look at.
::testing::AssertionResult matchesGolden(const engine::Image& actual, const std::string& goldenName);

} // namespace render_testing
