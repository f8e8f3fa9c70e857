// A node type the renderer knows nothing about draws through its own hook,
// placed, tinted and skipped exactly like the engine's widgets.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "engine/scene/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/SceneHarness.h"

namespace {

using engine::Color4B;

/// Its fill on the left half, the right half of the quadrants picture on the right half.
class HalfStamp : public engine::Node {
public:
    static HalfStamp* create() { return autoreleaseAfterInit(new HalfStamp()); }

    void draw(engine::DrawContext& context, const engine::AffineTransform& world, Color4B modulate) const override {
        ++draws;
        lastModulate = modulate;
        engine::Node::draw(context, world, modulate);
        const engine::Size size = getContentSize();
        context.drawPicture("images/quadrants.png", world, {{size.width / 2, 0}, {size.width / 2, size.height}},
                            engine::TextureRegion{0.5f, 0, 1, 1}, modulate);
    }

    mutable int draws = 0;
    mutable Color4B lastModulate;
};

bool near(Color4B actual, Color4B expected) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 2; };
    return close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b);
}

/// Pixel of the frame at design point (x, y), y up.
Color4B at(const engine::Image& frame, int x, int y) { return frame.getPixel(x, 1334 - 1 - y); }

TEST(NodeDrawHook, ANewNodeTypeDrawsItselfInItsPlace) {
    render_testing::RenderFixture fixture;
    testing_support::SceneHarness harness;
    engine::Scene* scene = engine::Scene::create();
    HalfStamp* stamp = HalfStamp::create();
    stamp->setContentSize({200, 200});
    stamp->setPosition(100, 100);
    stamp->setFillColor({20, 20, 20, 255});
    scene->addChild(stamp);
    harness.runScene(scene);

    const engine::Image frame = fixture.drawFrame();
    EXPECT_EQ(stamp->draws, 1);
    EXPECT_TRUE(near(at(frame, 150, 200), {20, 20, 20, 255}));   // fill, left half
    EXPECT_TRUE(near(at(frame, 250, 250), {60, 200, 90, 255}));  // picture's top right: green
    EXPECT_TRUE(near(at(frame, 250, 150), {240, 220, 60, 255})); // its bottom right: yellow
    EXPECT_TRUE(near(at(frame, 50, 50), {0, 0, 0, 255}));        // nothing outside the node

    // The hook gets the displayed colour and opacity, and is not called when nothing of it can show.
    stamp->setColor({255, 0, 0});
    stamp->setOpacity(128);
    const engine::Image tinted = fixture.drawFrame();
    EXPECT_EQ(stamp->lastModulate, (Color4B{255, 0, 0, 128}));
    const Color4B halfRed = at(tinted, 250, 250);
    // Half of the red-tinted green over half of the red-tinted fill over black.
    EXPECT_TRUE(near(halfRed, {35, 0, 0, 255})) << int(halfRed.r) << ", " << int(halfRed.g) << ", " << int(halfRed.b);
    stamp->setOpacity(0);
    fixture.drawFrame();
    stamp->setOpacity(255);
    stamp->setVisible(false);
    fixture.drawFrame();
    EXPECT_EQ(stamp->draws, 2);
}

TEST(NodeDrawHook, APictureAtItsOwnSizeIsCopiedPixelForPixel) {
    render_testing::RenderFixture fixture;
    testing_support::SceneHarness harness;
    engine::Scene* scene = engine::Scene::create();
    // A hair over scale 1 and centred on a half point: its rounded edges would make it 65 pixels
    // wide, a filtered stretch that mixes the quadrants' colours along their borders.
    engine::Sprite* sprite = engine::Sprite::create("images/quadrants.png");
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setScale(1.00001f);
    sprite->setPosition(100.5f, 600.5f);
    scene->addChild(sprite);
    harness.runScene(scene);
    const engine::Image frame = fixture.drawFrame();
    const Color4B colours[] = {{230, 60, 60, 255}, {60, 200, 90, 255}, {60, 90, 230, 255}, {240, 220, 60, 255}};
    int covered = 0;
    int unlike = 0;
    for (int x = 60; x < 140; ++x) {
        const Color4B pixel = frame.getPixel(x, 1334 - 1 - 610);
        if (pixel == Color4B{0, 0, 0, 255}) continue;
        ++covered;
        if (std::find(std::begin(colours), std::end(colours), pixel) == std::end(colours)) ++unlike;
    }
    EXPECT_EQ(covered, 64);
    EXPECT_EQ(unlike, 0) << "no mixed colours: the picture was not filtered";
}

} // namespace
