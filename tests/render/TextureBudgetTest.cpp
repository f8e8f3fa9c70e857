// Past its memory budget the texture cache frees the pictures used longest
// ago, never one the screen on show has drawn, and reloads a freed one on its next use.

#include <gtest/gtest.h>

#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/SceneHarness.h"

namespace {

// Fixture pictures and their texture memory (4 bytes a pixel).
constexpr const char* kQuadrants = "images/quadrants.png";  // 64 x 64
constexpr const char* kBar = "images/bar.png";              // 200 x 20
constexpr const char* kButton = "images/button_normal.png"; // 120 x 48
constexpr std::size_t kQuadrantsBytes = 64 * 64 * 4;
constexpr std::size_t kBarBytes = 200 * 20 * 4;
constexpr std::size_t kButtonBytes = 120 * 48 * 4;

class TextureBudget : public testing::Test {
protected:
    /// Shows exactly the pictures `files` and draws one frame.
    void show(std::initializer_list<const char*> files) {
        engine::Scene* scene = engine::Scene::create();
        float x = 100;
        for (const char* file : files) {
            engine::Sprite* sprite = engine::Sprite::create(file);
            sprite->setPosition(x, 600);
            scene->addChild(sprite);
            x += 220;
        }
        harness_.runScene(scene);
        fixture_.drawFrame();
    }

    engine::TextureCache& cache() { return fixture_.getDevice().getTextureCache(); }

    render_testing::RenderFixture fixture_;
    testing_support::SceneHarness harness_;
};

TEST_F(TextureBudget, FreesThePicturesUsedLongestAgoWhenOverBudget) {
    EXPECT_EQ(cache().getMemoryBudget(), engine::TextureCache::defaultMemoryBudget);
    cache().setMemoryBudget(kBarBytes + kButtonBytes);
    show({kQuadrants});
    show({kBar});
    EXPECT_EQ(cache().getMemoryUsed(), kQuadrantsBytes + kBarBytes) << "within the budget nothing goes";
    EXPECT_EQ(cache().getEvictionCount(), 0);

    // The button does not fit: the quadrants, unused for longest, go; the bar stays.
    show({kButton});
    EXPECT_EQ(cache().getEvictionCount(), 1);
    EXPECT_EQ(cache().getMemoryUsed(), kBarBytes + kButtonBytes);

    // Shown again, the quadrants are read again and drawn as before.
    const int uploads = cache().getUploadCount();
    show({kQuadrants});
    EXPECT_EQ(cache().getUploadCount(), uploads + 1);
    EXPECT_EQ(fixture_.drawFrame().getPixel(100 - 16, 1334 - 600 - 16), (engine::Color4B{230, 60, 60, 255}));
}

TEST_F(TextureBudget, NeverFreesWhatTheCurrentFrameDraws) {
    cache().setMemoryBudget(kBarBytes);
    show({kQuadrants, kBar, kButton});
    EXPECT_EQ(cache().getEvictionCount(), 0);
    EXPECT_EQ(cache().getMemoryUsed(), kQuadrantsBytes + kBarBytes + kButtonBytes);
    const int uploads = cache().getUploadCount();
    for (int frame = 0; frame < 5; ++frame) {
        harness_.stepFrames(1);
        fixture_.drawFrame();
    }
    EXPECT_EQ(cache().getUploadCount(), uploads) << "pictures on screen are neither freed nor reloaded";

    // Once they leave the screen, the budget applies again.
    show({});
    EXPECT_EQ(cache().getMemoryUsed(), 0u);
    EXPECT_EQ(cache().getEvictionCount(), 3);
}

TEST_F(TextureBudget, KeepsThePicturesTheScreenOnShowDrawsOnlyNowAndThen) {
    cache().setMemoryBudget(kBarBytes);
    show({kQuadrants, kBar, kButton});
    engine::Node* screen = harness_.getRunningScene();
    // The screen hides two of its pictures for a while (a fever's effect, a bubble between its frames).
    screen->getChildren()[0]->setVisible(false);
    screen->getChildren()[2]->setVisible(false);
    const int uploads = cache().getUploadCount();
    for (int frame = 0; frame < 5; ++frame) {
        harness_.stepFrames(1);
        fixture_.drawFrame();
    }
    EXPECT_EQ(cache().getEvictionCount(), 0) << "the screen's own pictures stay";
    screen->getChildren()[0]->setVisible(true);
    screen->getChildren()[2]->setVisible(true);
    fixture_.drawFrame();
    EXPECT_EQ(cache().getUploadCount(), uploads) << "shown again without reloading";

    // Another screen: the last one's pictures are over the budget and go, oldest first.
    show({kBar});
    EXPECT_EQ(cache().getEvictionCount(), 2);
    EXPECT_EQ(cache().getMemoryUsed(), kBarBytes);
}

// A picture drawn in a second kind of copy (here: scaled) holds a texture for it, counted in the
// budget and freed with the picture.
TEST_F(TextureBudget, CountsAndFreesThePicturesTexturesForOtherKindsOfCopy) {
    engine::Scene* scene = engine::Scene::create();
    for (const float scale : {1.0f, 0.5f}) {
        engine::Sprite* sprite = engine::Sprite::create(kQuadrants);
        sprite->setScale(scale);
        sprite->setPosition(100 + 200 * scale, 600);
        scene->addChild(sprite);
    }
    harness_.runScene(scene);
    fixture_.drawFrame();
    EXPECT_EQ(cache().getMemoryUsed(), 2 * kQuadrantsBytes);

    cache().setMemoryBudget(0);
    show({});
    EXPECT_EQ(cache().getMemoryUsed(), 0u);
    EXPECT_EQ(cache().getEvictionCount(), 1);
}

} // namespace
