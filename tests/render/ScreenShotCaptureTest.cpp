// The game's share screenshot: the running scene captured at the visible size.

#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "game/state/DataManager.h"
#include "game/state/DataManagerTesting.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

namespace {

using render_testing::RenderFixture;

// Runs a layout scene, has DataManager capture it, and compares the capture with a frame drawn by
// the fixture's renderer. The capture takes whatever scene is running, so each test calls runScene
// before setScreenShot. DataManager holds the current capture between calls and is reset around
// each test, so none carries over into the next one.
class ScreenShotCapture : public testing::Test {
protected:
    void SetUp() override {
        // The path has to point at the temporary folder before the reset, so that whatever the
        // fresh instance reads or writes under the writable path stays inside that folder.
        engine::FileUtils::getInstance().setWritablePath(folder_.path());
        DataManagerTesting::resetInstance();
    }
    void TearDown() override {
        DataManagerTesting::resetInstance();
        // The store is a singleton and outlives this fixture, so it is closed before the member
        // folder_ is destroyed.
        engine::KeyValueStore::getInstance().close();
    }

    testing_support::TemporaryFolder folder_;
    RenderFixture fixture_;
    testing_support::SceneHarness harness_;
};

TEST_F(ScreenShotCapture, KeepsTheRunningSceneAtTheVisibleSizeCentredOnTheScreen) {
    DataManager& data = DataManager::getInstance();
    EXPECT_EQ(data.getScreenShot(), nullptr);
    harness_.runScene(RenderFixture::createLayoutScene("layout/Shapes.json"));
    const engine::Image screen = fixture_.drawFrame();

    data.setScreenShot();
    engine::RenderTexture* shot = data.getScreenShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getImage().width, 750);
    EXPECT_EQ(shot->getImage().height, 1334);
    // Half of 750 by 1334: with the middle as anchor, the capture covers the screen exactly.
    EXPECT_EQ(shot->getPosition(), (engine::Vec2{375, 667}));
    EXPECT_EQ(shot->getAnchorPoint(), (engine::Vec2{0.5f, 0.5f}));
    // Rows from the top in both: the plain panel of the layout.
    const auto& pixels = shot->getImage().pixels;
    // Layout y counts from the bottom and image rows from the top, so y 1190 is row 144. At four
    // bytes a pixel the offset is (144 * 750 + 190) * 4 = 432760.
    const std::size_t offset = (static_cast<std::size_t>(1334 - 1190) * 750 + 190) * 4;
    const engine::Color4B onScreen = screen.getPixel(190, 1334 - 1190);
    EXPECT_EQ(pixels[offset], onScreen.r);
    EXPECT_EQ(pixels[offset + 1], onScreen.g);
    EXPECT_EQ(pixels[offset + 2], onScreen.b);
}

TEST_F(ScreenShotCapture, ANewCaptureReplacesAndReleasesThePreviousOne) {
    DataManager& data = DataManager::getInstance();
    harness_.runScene(RenderFixture::createLayoutScene("layout/Shapes.json"));
    data.setScreenShot();
    // This reference keeps the first capture alive after its replacement, so its address cannot be
    // reused and its count and pixels can still be read.
    const engine::RefPtr<engine::RenderTexture> first(data.getScreenShot());
    harness_.runScene(RenderFixture::createLayoutScene("layout/Widgets.json"));
    data.setScreenShot();
    harness_.stepFrames(1);
    EXPECT_NE(data.getScreenShot(), first.get());
    EXPECT_EQ(first->getReferenceCount(), 1u) << "only this test still holds the first capture";
    EXPECT_NE(data.getScreenShot()->getImage().pixels, first->getImage().pixels);
}

} // namespace
