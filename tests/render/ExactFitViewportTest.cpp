// Mouse positions in a scaled window map to design points (touches).

#include <gtest/gtest.h>

#include "engine/render/ExactFitViewport.h"

namespace {

using engine::ExactFitViewport;
using engine::Size;
using engine::Vec2;

constexpr Size design{750, 1334};

TEST(ExactFitViewport, MapsWindowPixelsToDesignPointsWithTheYAxisUp) {
    const struct {
        Size window;
        Vec2 mouse;
        Vec2 touch;
    } cases[] = {
        {{750, 1334}, {0, 0}, {0, 1334}},           // top left
        {{750, 1334}, {750, 1334}, {750, 0}},       // bottom right
        {{375, 667}, {187.5f, 333.5f}, {375, 667}}, // half size: the centre stays the centre
        {{375, 667}, {100, 600}, {200, 134}},
        {{1500, 1334}, {1500, 0}, {750, 1334}}, // stretched wide: only x is squeezed
        {{750, 667}, {0, 667}, {0, 0}},         // squashed: only y is scaled
    };
    for (const auto& c : cases) {
        const ExactFitViewport viewport(design, c.window);
        const Vec2 touch = viewport.windowToDesign(c.mouse);
        EXPECT_FLOAT_EQ(touch.x, c.touch.x) << c.window.width << "x" << c.window.height;
        EXPECT_FLOAT_EQ(touch.y, c.touch.y) << c.window.width << "x" << c.window.height;
        const Vec2 back = viewport.designToWindow(touch);
        EXPECT_NEAR(back.x, c.mouse.x, 1e-3);
        EXPECT_NEAR(back.y, c.mouse.y, 1e-3);
    }
}

TEST(ExactFitViewport, AWindowWithoutSizeLeavesPointsUnscaled) {
    const ExactFitViewport viewport(design, {0, 0});
    EXPECT_EQ(viewport.getScale(), (Vec2{1, 1}));
}

TEST(ExactFitViewport, FitsTheWindowToTheScreenKeepingTheDesignProportions) {
    const struct {
        Size available;
        Size window;
    } cases[] = {
        {{1920, 1080}, {607, 1080}}, // a landscape screen: the height limits
        {{2000, 3000}, {750, 1334}}, // a big screen: never larger than the design
        {{500, 2000}, {500, 889}},   // a narrow screen: the width limits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExactFitViewport::fitWindowSize(design, c.available), c.window) << c.available.width;
    }
}

} // namespace
