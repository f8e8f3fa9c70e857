// A fade shows its scene as a picture taken when its half began, dimmed by
// the fade's colour each frame: the scene's own movement stands still under
// it, the pixels are those of the scene drawn at that moment, and the picture
// and its scene are let go once no frame shows them.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/Sprite.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/SceneHarness.h"

namespace {

bool samePixels(const engine::Image& a, const engine::Image& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.getPitch() != b.getPitch()) return false;
    return std::memcmp(a.getPixels(), b.getPixels(), static_cast<std::size_t>(a.getPitch()) * a.getHeight()) == 0;
}

/// What a renderer that never saw the fade before draws of it now.
engine::Image freshPicture(engine::Node& fade) {
    auto device = engine::RenderDevice::createHeadless(750, 1334);
    engine::SceneRenderer renderer(*device);
    renderer.drawFrame(&fade);
    return device->readCanvas();
}

TEST(FadePicture, TheSceneUnderAFadeIsThePictureOfItsHalfsFirstFrame) {
    render_testing::RenderFixture fixture;
    testing_support::SceneHarness harness;
    const engine::RefPtr<engine::Scene> incoming(engine::Scene::create());
    engine::Node* panel = engine::Node::create();
    panel->setContentSize({750, 1334});
    panel->setFillColor({250, 246, 238, 255});
    incoming->addChild(panel);
    engine::Sprite* sprite = engine::Sprite::create("images/quadrants.png");
    sprite->setPosition(200, 1000);
    incoming->addChild(sprite);
    const engine::RefPtr<engine::TransitionFade> fade(
        engine::TransitionFade::create(2.0f, incoming.get(), engine::Color3B{255, 255, 255}));
    fade->begin(nullptr, false);
    fade->advance(1.2f);
    engine::SceneRenderer& renderer = fixture.getRenderer();
    const std::uint32_t references = incoming->getReferenceCount();
    ASSERT_TRUE(renderer.drawFrame(fade.get()));
    EXPECT_TRUE(samePixels(fixture.getDevice().readCanvas(), freshPicture(*fade)));

    // The sprite moves while the white lifts: the frame shows the picture, brighter, the sprite where it was.
    sprite->setPosition(400, 600);
    fade->advance(0.2f);
    ASSERT_TRUE(renderer.drawFrame(fade.get()));
    const engine::Image shown = fixture.getDevice().readCanvas();
    sprite->setPosition(200, 1000);
    EXPECT_TRUE(samePixels(shown, freshPicture(*fade)));

    // Once the fade is over, the scene is drawn as it is, and the picture lets it go.
    sprite->setPosition(400, 600);
    const engine::Image live = freshPicture(*incoming);
    ASSERT_TRUE(renderer.drawFrame(incoming.get()));
    EXPECT_TRUE(samePixels(fixture.getDevice().readCanvas(), live));
    EXPECT_EQ(incoming->getReferenceCount(), references) << "the picture no longer holds its scene";
}

} // namespace
