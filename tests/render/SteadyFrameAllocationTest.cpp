// Steady frames allocate nothing on the heap, SDL's allocations included:
// frames of what changed, whole frames, and frames left undrawn.

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/scene/RenderTexture.h"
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
// Not covered, as SDL's software renderer allocates there: mirrored pictures (its rotating copy).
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

/// One picture and one text each drawn in several copy modes: the picture at its own size, scaled,
/// and translucent (it is opaque), the letters at their own size and scaled, in one frame; and a
/// picture that pulses, scaled in one frame and at its own size in the next, as the room's heart.
engine::Scene* createSceneOfCopyModes(engine::Sprite*& pulsing) {
    engine::Scene* scene = engine::Scene::create();
    for (const auto& [scale, opacity] :
         {std::pair{1.0f, std::uint8_t{255}}, std::pair{0.7f, std::uint8_t{255}}, std::pair{1.0f, std::uint8_t{120}}}) {
        engine::Sprite* sprite = engine::Sprite::create("images/quadrants.png");
        sprite->setPosition(static_cast<float>(100 + 120 * scene->getChildrenCount()), 300);
        sprite->setScale(scale);
        sprite->setOpacity(opacity);
        scene->addChild(sprite);
    }
    for (const float scale : {1.0f, 0.9f}) {
        engine::Text* line = engine::Text::create("今日も Level", "ChiaroStd-B", 30);
        line->setScale(scale);
        line->setPosition(375, static_cast<float>(600 + 60 * scene->getChildrenCount()));
        scene->addChild(line);
    }
    pulsing = engine::Sprite::create("images/button_normal.png");
    pulsing->setPosition(375, 1000);
    scene->addChild(pulsing);
    return scene;
}

/// Lines whose letters a reveal shows one by one (white, coloured, outlined), every letter hidden at first; and
/// `shownBefore`, lines of more letters (other ones) shown while the lines wait, as a screen's earlier lines.
engine::Scene* createSceneOfReveals(std::vector<engine::Text*>& lines, std::vector<engine::Text*>& shownBefore) {
    engine::Scene* scene = engine::Scene::create();
    for (const engine::Color4B colour : {engine::Color4B{255, 255, 255, 255}, engine::Color4B{90, 62, 68, 255}}) {
        for (const int outline : {0, 2}) {
            engine::Text* line = engine::Text::create("今日はいい天気だね Level 12", "ChiaroStd-B", 30);
            engine::Text* before =
                engine::Text::create("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz", "ChiaroStd-B", 20);
            for (engine::Text* text : {line, before}) {
                text->setTextColor(colour);
                text->enableOutline({0, 0, 0, 255}, outline);
                text->setPosition(375, static_cast<float>(400 + 80 * scene->getChildrenCount()));
                scene->addChild(text);
            }
            line->beginLetterReveal();
            lines.push_back(line);
            shownBefore.push_back(before);
        }
    }
    return scene;
}

/// Heap allocations of 60 steady frames of the scene `build` makes (after 120 that load), every third one drawn whole
/// and some drawn twice; `beforeFrame` changes the scene before each step.
long allocationsOfSteadyFrames(const std::function<engine::Scene*()>& build,
                               const std::function<void(int)>& beforeFrame) {
    render_testing::RenderFixture fixture;
    testing_support::SceneHarness harness;
    harness.runScene(build());
    engine::SceneRenderer& renderer = fixture.getRenderer();
    engine::Node* scene = harness.getRunningScene();
    // The first frames load, rasterise and size the renderer's buffers.
    int frame = 0;
    for (; frame < 120; ++frame) {
        beforeFrame(frame);
        harness.stepFrames(1);
        renderer.drawFrame(scene);
    }
    long allocated = 0;
    for (; frame < 180; ++frame) {
        beforeFrame(frame);
        harness.stepFrames(1);
        if (frame % 3 == 0) renderer.invalidate();
        const long before = allocation_counter::count();
        renderer.drawFrame(scene);
        if (frame % 3 == 1) renderer.drawFrame(scene); // unchanged: not drawn
        allocated += allocation_counter::count() - before;
    }
    return allocated;
}

TEST(SteadyFrames, AllocateNothingOnTheHeap) {
    if (!allocation_counter::isCounting()) GTEST_SKIP() << "this build's sanitizer keeps its own allocator";
    EXPECT_EQ(allocationsOfSteadyFrames(createBusyScene, [](int) {}), 0);
}

TEST(SteadyFrames, AllocateNothingWhenAPictureOrALetterIsCopiedInSeveralModes) {
    if (!allocation_counter::isCounting()) GTEST_SKIP() << "this build's sanitizer keeps its own allocator";
    engine::Sprite* pulsing = nullptr;
    const auto build = [&pulsing] { return createSceneOfCopyModes(pulsing); };
    EXPECT_EQ(allocationsOfSteadyFrames(build, [&pulsing](int frame) { pulsing->setScale(frame % 2 ? 1.25f : 1.0f); }),
              0);
}

// The letters of a line are rasterised with the line, while they are hidden: the frames that show them
// one by one only copy them.
TEST(SteadyFrames, AllocateNothingWhileLettersOfAShownLineAppear) {
    if (!allocation_counter::isCounting()) GTEST_SKIP() << "this build's sanitizer keeps its own allocator";
    std::vector<engine::Text*> lines;
    std::vector<engine::Text*> shownBefore;
    const auto build = [&lines, &shownBefore] { return createSceneOfReveals(lines, shownBefore); };
    constexpr int kFirstShown = 120;
    constexpr int kFramesPerLetter = 3;
    const auto reveal = [&lines, &shownBefore](int frame) {
        if (frame == kFirstShown) {
            for (engine::Text* text : shownBefore)
                text->setVisible(false);
        }
        if (frame < kFirstShown || (frame - kFirstShown) % kFramesPerLetter != 0) return;
        for (engine::Text* line : lines) {
            if (engine::TextGlyph* letter = line->getLetter((frame - kFirstShown) / kFramesPerLetter))
                letter->setOpacity(255);
        }
    };
    EXPECT_EQ(allocationsOfSteadyFrames(build, reveal), 0);
}

// A captured picture shown smaller, as the share layer shows its screenshot of the room: the
// software renderer's scaled copy converts a picture of another format than the canvas's into a
// temporary one on every frame.
TEST(SteadyFrames, AllocateNothingWhenACapturedPictureIsShownScaled) {
    if (!allocation_counter::isCounting()) GTEST_SKIP() << "this build's sanitizer keeps its own allocator";
    const auto build = [] {
        engine::Scene* scene = engine::Scene::create();
        engine::RenderTexture* shot = engine::RenderTexture::create(375, 667);
        shot->setPosition(375, 667);
        shot->setScale(0.6f);
        scene->addChild(shot);
        return scene;
    };
    EXPECT_EQ(allocationsOfSteadyFrames(build, [](int) {}), 0);
}

} // namespace
