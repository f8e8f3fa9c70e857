/*
 * Builds the headless drawing chain for a test and judges what it draws. The constructor points
 * the shared FileUtils at the source tree, then makes device, renderer and capture in that order,
 * since each is built on the one before. A test runs a scene, often from createLayoutScene(), and
 * drawFrame() draws the Director's scene and reads back the canvas, which matchesGolden() can
 * compare with a stored picture. The backend and search paths are global state, so the destructor
 * resets them.
 */
#include <gtest/gtest.h>

#include "tests/render/RenderFixture.h"

#include <cstdlib>
#include <filesystem>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "tests/support/TestSupport.h"

namespace render_testing {
namespace {

// Largest channel difference that still matches: 240 against 242 passes, 240 against 243 counts as
// a different pixel.
constexpr int goldenTolerance = 2;

} // namespace

RenderFixture::RenderFixture() {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(testing_support::sourcePath(""));
    files.setSearchPaths({"tests/render/fixtures/res", "content/res"});
    const engine::Size design = engine::Director::getInstance().getDesignResolutionSize();
    device_ = engine::RenderDevice::createHeadless(static_cast<int>(design.width), static_cast<int>(design.height));
    renderer_ = std::make_unique<engine::SceneRenderer>(*device_);
    capture_ = std::make_unique<engine::SceneCapture>(*renderer_);
    engine::RenderTextureBackend::install(capture_.get());
}

RenderFixture::~RenderFixture() {
    // Runs before the members are destroyed, so the global backend never points at a dead capture.
    engine::RenderTextureBackend::install(nullptr);
    engine::FileUtils::getInstance().setSearchPaths({""});
}

engine::Scene* RenderFixture::createLayoutScene(const std::string& name, const std::string& animation) {
    engine::Scene* scene = engine::Scene::create();
    engine::Node* root = engine::LayoutLoader::createNode(name);
    scene->addChild(root);
    if (!animation.empty()) {
        engine::Timeline* timeline = engine::LayoutLoader::createTimeline(name);
        root->runAction(timeline);
        timeline->play(animation, true);
    }
    return scene;
}

engine::Image RenderFixture::drawFrame() {
    renderer_->drawFrame(engine::Director::getInstance().getDrawnScene());
    return device_->readCanvas();
}

::testing::AssertionResult matchesGolden(const engine::Image& actual, const std::string& goldenName) {
    const std::string goldenPath = testing_support::sourcePath("tests/render/golden/" + goldenName);
    // The null test comes first because getenv() returns null for an unset variable, which
    // std::string must not be given. Only the exact value "1" rewrites goldens.
    if (const char* update = std::getenv("POMELINE_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        if (!actual.savePng(goldenPath)) return ::testing::AssertionFailure() << "cannot write " << goldenPath;
        return ::testing::AssertionSuccess() << "golden written: " << goldenPath;
    }
    const engine::Image golden = engine::Image::load(goldenPath);
    if (golden.isEmpty()) return ::testing::AssertionFailure() << "no golden picture " << goldenPath;
    const long different = actual.countPixelsBeyond(golden, goldenTolerance);
    if (different == 0) return ::testing::AssertionSuccess();
    const std::string keptPath = (std::filesystem::temp_directory_path() / ("pomeline-actual-" + goldenName)).string();
    actual.savePng(keptPath);
    return ::testing::AssertionFailure() << different << " pixels differ from " << goldenPath << " by more than "
                                         << goldenTolerance << " (largest " << actual.maxChannelDifference(golden)
                                         << "); the picture drawn is " << keptPath;
}

} // namespace render_testing
