// Steady frames allocate nothing on the heap, SDL's allocations included:
// frames of what changed, whole frames, and frames left undrawn.

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "engine/scene/Scene.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/SceneHarness.h"

namespace {

/// Pictures at their own size, scaled and faded, rotated, outlined text, the same letters white,
/// coloured and fading, rounded panels (opaque, translucent small and large), a clip and sparks.
// Not covered, as SDL's software renderer allocates there: mirrored pictures (its rotating
// copy), and a picture whose copy mode changes within a frame (drawn both scaled and at its own
// size, or an opaque one drawn both opaque and translucent).
engine::Scene* createBusyScene() {
    engine::Scene* scene = engine::Scene::create();
    engine::Node* panel = engine::Node::create();
    panel->setContentSize({600, 400});
    panel->setPosition(75, 700);
    panel->setFillColor({255, 240, 230, 255});
    panel->setFillCornerRadius(24);
    panel->setClippingEnabled(true);
    scene->addChild(panel);
    for (int i = 0; i < 12; ++i) {
        engine::Sprite* sprite = engine::Sprite::create("images/quadrants.png");
        sprite->setPosition(static_cast<float>(40 + i * 45), static_cast<float>(100 + (i % 3) * 100));
        sprite->setScale(0.5f + 0.1f * static_cast<float>(i % 4));
        sprite->setOpacity(static_cast<std::uint8_t>(120 + i * 10));
        panel->addChild(sprite);
    }
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* turned = engine::Sprite::create("images/button_normal.png");
        turned->setPosition(static_cast<float>(100 + i * 200), 350);
        turned->setRotation(static_cast<float>(15 + i * 30));
        panel->addChild(turned);
    }
    engine::Sprite* bar = engine::Sprite::create("images/bar.png");
    bar->setPosition(300, 30);
    panel->addChild(bar);
    // Translucent rounded fills as the room's badges and the mood gauge have them.
    for (const auto& [width, height, radius] : {std::tuple{120.0f, 60.0f, 22.0f}, std::tuple{700.0f, 300.0f, 75.0f}}) {
        engine::Node* badge = engine::Node::create();
        badge->setContentSize({width, height});
        badge->setPosition(20, 1000);
        badge->setFillColor({255, 90, 150, 160});
        badge->setFillCornerRadius(radius);
        scene->addChild(badge);
    }
    // The same letters white and coloured, shown and fading in, in one frame (a text being revealed).
    for (const auto& [opacity, colour] : {std::pair<std::uint8_t, engine::Color4B>{255, {255, 255, 255, 255}},
                                          std::pair<std::uint8_t, engine::Color4B>{120, {255, 255, 255, 255}},
                                          std::pair<std::uint8_t, engine::Color4B>{255, {90, 62, 68, 255}},
                                          std::pair<std::uint8_t, engine::Color4B>{120, {90, 62, 68, 255}}}) {
        engine::Text* line = engine::Text::create("今日も Level", "ChiaroStd-B", 30);
        line->setOpacity(opacity);
        line->setTextColor(colour);
        line->setPosition(375, static_cast<float>(1100 - 40 * scene->getChildrenCount()));
        scene->addChild(line);
    }
    engine::Text* title = engine::Text::create("Level 12 今日も", "ChiaroStd-B", 30);
    title->enableOutline({0, 0, 0, 255}, 2);
    title->setPosition(375, 1200);
    scene->addChild(title);
    engine::ParticleSystem* sparks = engine::ParticleSystem::create("particle/sparkle.json");
    sparks->setPosition(375, 300);
    scene->addChild(sparks);
    return scene;
}

TEST(SteadyFrames, AllocateNothingOnTheHeap) {
    if (!allocation_counter::isCounting()) GTEST_SKIP() << "this build's sanitizer keeps its own allocator";
    render_testing::RenderFixture fixture;
    testing_support::SceneHarness harness;
    harness.runScene(createBusyScene());
    engine::SceneRenderer& renderer = fixture.getRenderer();
    engine::Node* scene = harness.getRunningScene();
    // The first frames load, rasterise and size the renderer's buffers.
    for (int frame = 0; frame < 120; ++frame) {
        harness.stepFrames(1);
        renderer.drawFrame(scene);
    }
    long allocated = 0;
    for (int frame = 0; frame < 60; ++frame) {
        harness.stepFrames(1);
        if (frame % 3 == 0) renderer.invalidate();
        const long before = allocation_counter::count();
        renderer.drawFrame(scene);
        if (frame % 3 == 1) renderer.drawFrame(scene); // unchanged: not drawn
        allocated += allocation_counter::count() - before;
    }
    EXPECT_EQ(allocated, 0);
}

} // namespace
