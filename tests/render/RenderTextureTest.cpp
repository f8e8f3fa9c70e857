// Render-to-texture: the running scene captured, shown as a sprite, saved
// as a PNG with alpha and read back.

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/RenderTexture.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

namespace {

using render_testing::RenderFixture;

/// The capture's RGBA bytes as an image, for comparing with canvases and files.
engine::Image toImage(const engine::RgbaImage& rgba) {
    SDL_Surface* borrowed =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.pixels.data()), rgba.width, rgba.height, 32,
                                           rgba.width * 4, SDL_PIXELFORMAT_RGBA32);
    engine::Image image(SDL_ConvertSurfaceFormat(borrowed, SDL_PIXELFORMAT_ARGB8888, 0));
    SDL_FreeSurface(borrowed);
    return image;
}

class RenderTextureTest : public testing::Test {
protected:
    void SetUp() override { engine::FileUtils::getInstance().setWritablePath(folder_.path()); }

    testing_support::TemporaryFolder folder_;
    RenderFixture fixture_;
    testing_support::SceneHarness harness_;
};

TEST_F(RenderTextureTest, CapturesWhatTheScreenShowsAndSavesItAsPng) {
    harness_.runScene(RenderFixture::createLayoutScene("layout/Shapes.json"));
    const engine::Image screen = fixture_.drawFrame();
    const engine::RefPtr<engine::RenderTexture> capture(engine::RenderTexture::create(750, 1334));
    ASSERT_TRUE(capture->render(*harness_.getRunningScene()));
    const engine::Image captured = toImage(capture->getImage());
    EXPECT_EQ(captured.countPixelsBeyond(screen, 0), 0);

    std::string savedPath;
    int calls = 0;
    ASSERT_TRUE(capture->saveToFile("share.png", [&](const std::string& fullPath) {
        savedPath = fullPath;
        ++calls;
    }));
    harness_.stepFrames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(savedPath, folder_.path() + "share.png");
    const engine::Image readBack = engine::Image::load(savedPath);
    EXPECT_EQ(readBack.countPixelsBeyond(captured, 0), 0);
}

TEST_F(RenderTextureTest, KeepsTransparencyWhereNothingWasDrawn) {
    engine::Scene* scene = engine::Scene::create();
    engine::Node* half = engine::Node::create();
    half->setContentSize({100, 100});
    half->setPosition(10, 10);
    half->setFillColor({255, 255, 255, 128});
    scene->addChild(half);
    harness_.runScene(scene);
    const engine::RefPtr<engine::RenderTexture> capture(engine::RenderTexture::create(200, 200));
    ASSERT_TRUE(capture->render(*scene));
    ASSERT_TRUE(capture->saveToFile("alpha.png", nullptr));
    harness_.stepFrames(1);
    const engine::Image readBack = engine::Image::load(folder_.path() + "alpha.png");
    ASSERT_EQ(readBack.getWidth(), 200);
    EXPECT_EQ(readBack.getPixel(150, 50).a, 0);                 // nothing drawn there
    const engine::Color4B covered = readBack.getPixel(50, 150); // rows from the top
    EXPECT_NEAR(covered.a, 128, 2);
    EXPECT_NEAR(covered.r, 255, 2) << "straight alpha: the fill stays white, not grey";
}

TEST_F(RenderTextureTest, ShownAsASpriteItDrawsTheCapture) {
    harness_.runScene(RenderFixture::createLayoutScene("layout/Shapes.json"));
    const engine::RefPtr<engine::RenderTexture> capture(engine::RenderTexture::create(750, 1334));
    ASSERT_TRUE(capture->render(*harness_.getRunningScene()));

    engine::Scene* share = engine::Scene::create();
    capture->setScale(0.4f);
    capture->setAnchorPoint({0.5f, 0.5f});
    capture->setPosition(375, 667);
    share->addChild(capture.get());
    harness_.runScene(share);
    const engine::Image frame = fixture_.drawFrame();
    // The plain panel at (190, 1190) of the capture lands at 225 + 0.4 x, 400 + 0.4 y.
    const engine::Color4B panel = frame.getPixel(225 + 76, 1334 - (400 + 476));
    EXPECT_NEAR(panel.r, 240, 2);
    EXPECT_NEAR(panel.g, 240, 2);
    // Outside the shrunken capture the share scene is empty (black).
    EXPECT_EQ(frame.getPixel(100, 100).r, 0);
}

} // namespace
