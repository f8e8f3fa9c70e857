// The design keeps its proportions in any window: scaled to fit and centred
// between bars, with mouse positions mapped to design points (touches).

#include <gtest/gtest.h>

#include "desktop/DesktopWindow.h"
#include "engine/render/LetterboxViewport.h"

namespace {

using engine::LetterboxViewport;
using engine::Rect;
using engine::Size;
using engine::Vec2;

constexpr Size design{750, 1334};

TEST(LetterboxViewport, ThePictureKeepsTheDesignsProportionsCentredBetweenBars) {
    const struct {
        Size window;
        Rect picture;
    } cases[] = {
        {{750, 1334}, {{0, 0}, {750, 1334}}},    // the design size: no bars
        {{375, 667}, {{0, 0}, {375, 667}}},      // half size
        {{1500, 1334}, {{375, 0}, {750, 1334}}}, // wide: bars left and right, not stretched
        {{750, 667}, {{187, 0}, {375, 667}}},    // squashed: scaled down to the height
        {{750, 2668}, {{0, 667}, {750, 1334}}},  // tall: bars above and below
        {{1000, 1000}, {{219, 0}, {562, 1000}}}, // square
    };
    for (const auto& c : cases) {
        const LetterboxViewport viewport(design, c.window);
        const Rect picture = viewport.getPictureArea();
        EXPECT_EQ(picture, c.picture) << c.window.width << "x" << c.window.height;
        // Round stays round: one scale on both axes.
        EXPECT_NEAR(picture.size.width / picture.size.height, design.width / design.height, 0.002)
            << c.window.width << "x" << c.window.height;
    }
}

TEST(LetterboxViewport, MapsWindowPixelsToDesignPointsWithTheYAxisUp) {
    const struct {
        Size window;
        Vec2 mouse;
        Vec2 touch;
    } cases[] = {
        {{750, 1334}, {0, 0}, {0, 1334}},           // top left
        {{750, 1334}, {750, 1334}, {750, 0}},       // bottom right
        {{375, 667}, {187.5f, 333.5f}, {375, 667}}, // half size: the centre stays the centre
        {{375, 667}, {100, 600}, {200, 134}},
        {{1500, 1334}, {375, 0}, {0, 1334}},     // wide: the picture starts after the left bar
        {{1500, 1334}, {750, 667}, {375, 667}},  // and its centre is the window's
        {{1500, 1334}, {100, 667}, {-275, 667}}, // a click on a bar is outside the design
        {{750, 2668}, {375, 667}, {375, 1334}},  // tall: the picture starts below the top bar
    };
    for (const auto& c : cases) {
        const LetterboxViewport viewport(design, c.window);
        const Vec2 touch = viewport.windowToDesign(c.mouse);
        EXPECT_NEAR(touch.x, c.touch.x, 1e-3) << c.window.width << "x" << c.window.height;
        EXPECT_NEAR(touch.y, c.touch.y, 1e-3) << c.window.width << "x" << c.window.height;
        const Vec2 back = viewport.designToWindow(touch);
        EXPECT_NEAR(back.x, c.mouse.x, 1e-3);
        EXPECT_NEAR(back.y, c.mouse.y, 1e-3);
    }
}

TEST(LetterboxViewport, AWindowWithoutSizeLeavesPointsUnscaled) {
    const LetterboxViewport viewport(design, {0, 0});
    EXPECT_EQ(viewport.getScale(), 1.0f);
}

TEST(LetterboxViewport, FitsTheWindowToTheScreenKeepingTheDesignProportions) {
    const struct {
        Size available;
        Size window;
    } cases[] = {
        {{1920, 1080}, {607, 1080}}, // a landscape screen: the height limits
        {{2000, 3000}, {750, 1334}}, // a big screen: never larger than the design
        {{500, 2000}, {500, 889}},   // a narrow screen: the width limits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LetterboxViewport::fitWindowSize(design, c.available), c.window) << c.available.width;
    }
}

TEST(DesktopWindowSize, TheFirstWindowFitsTheScreenWithItsTitleBar) {
    // A title bar with its frame takes up to 48 pixels; the window is centred, so it needs them on both sides
    // when the window manager adds the bar above the window, and below it when the frame goes where asked.
    constexpr float kTitleBarAndFrame = 48;
    const Size screens[] = {{1280, 1024}, {1280, 1400}, {1920, 1080}, {1366, 768}, {2560, 1440}};
    for (const Size screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        const Size window = desktop::DesktopWindow::defaultSize(design, screen);
        const float top = (screen.height - window.height) / 2;
        EXPECT_GE(top, kTitleBarAndFrame);
        EXPECT_LE(window.width, screen.width);
        EXPECT_NEAR(window.width / window.height, design.width / design.height, 0.002);
    }
    EXPECT_EQ(desktop::DesktopWindow::defaultSize(design, {3000, 4000}), design) << "one pixel per point where it fits";
    EXPECT_EQ(desktop::DesktopWindow::defaultSize(design, {0, 0}), design) << "a display that cannot tell";
}

} // namespace
