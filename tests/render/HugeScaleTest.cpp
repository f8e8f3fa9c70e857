// A picture or a fill scaled far past the screen (a layout's scale of 40 on
// the room's background) draws what shows of it, without ever asking for
// memory in proportion to its whole scaled size.

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/SceneHarness.h"

namespace {

struct HugeCase {
    const char* name;
    std::function<engine::Node*()> make;
    // The colours 300 pixels up-left and down-right of the centre of the screen (less than one picture pixel).
    engine::Color4B upperLeft;
    engine::Color4B lowerRight;
};

void PrintTo(const HugeCase& huge, std::ostream* out) { *out << huge.name; }

// quadrants.png: red top left, green top right, blue bottom left, yellow bottom right.
constexpr engine::Color4B kRed{230, 60, 60, 255};
constexpr engine::Color4B kYellow{240, 220, 60, 255};

engine::Node* picture(float scaleX, float scaleY, std::uint8_t opacity) {
    engine::Sprite* sprite = engine::Sprite::create("images/quadrants.png");
    sprite->setScale(scaleX, scaleY);
    sprite->setOpacity(opacity);
    return sprite;
}

// button_normal.png: a dark 3-pixel frame around one colour, which is all that shows at this scale.
constexpr engine::Color4B kButtonPink{250, 180, 200, 255};

engine::Node* turnedButton(float scale, float degrees) {
    engine::Sprite* sprite = engine::Sprite::create("images/button_normal.png");
    sprite->setScale(scale);
    sprite->setRotation(degrees);
    return sprite;
}

engine::Node* fill(float scale, float cornerRadius) {
    engine::Node* panel = engine::Node::create();
    panel->setContentSize({64, 64});
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setFillColor({40, 120, 220, 128});
    panel->setFillCornerRadius(cornerRadius);
    panel->setScale(scale);
    return panel;
}

constexpr engine::Color4B kHalfBlue{20, 60, 110, 255};

class HugeScale : public testing::TestWithParam<HugeCase> {};

TEST_P(HugeScale, DrawsWhatShowsWithinScreenSizedMemory) {
    render_testing::RenderFixture fixture;
    testing_support::SceneHarness harness;
    engine::Scene* scene = engine::Scene::create();
    engine::Node* node = GetParam().make();
    node->setPosition(375, 667);
    scene->addChild(node);
    harness.runScene(scene);

    allocation_counter::resetLargest();
    const engine::Image canvas = fixture.drawFrame();
    const std::size_t largest = allocation_counter::largest();

    ASSERT_FALSE(canvas.isEmpty());
    const std::size_t canvasBytes = static_cast<std::size_t>(canvas.getWidth()) * canvas.getHeight() * 4;
    if (allocation_counter::isCounting()) {
        EXPECT_LE(largest, 8 * canvasBytes);
    }
    const int centreX = canvas.getWidth() / 2;
    const int centreY = canvas.getHeight() / 2;
    for (const auto& [x, y, expected] : {std::tuple{centreX - 300, centreY - 300, GetParam().upperLeft},
                                         std::tuple{centreX + 300, centreY + 300, GetParam().lowerRight}}) {
        const engine::Color4B actual = canvas.getPixel(x, y);
        EXPECT_NEAR(actual.r, expected.r, 3) << x << ", " << y;
        EXPECT_NEAR(actual.g, expected.g, 3) << x << ", " << y;
        EXPECT_NEAR(actual.b, expected.b, 3) << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, HugeScale,
    testing::Values(HugeCase{"opaque picture", [] { return picture(400, 400, 255); }, kRed, kYellow},
                    HugeCase{"faded picture", [] { return picture(400, 400, 254); }, kRed, kYellow},
                    HugeCase{"mirrored picture", [] { return picture(-400, -400, 254); }, kYellow, kRed},
                    HugeCase{"turned picture", [] { return turnedButton(400, 0.5f); }, kButtonPink, kButtonPink},
                    HugeCase{"translucent fill", [] { return fill(400, 0); }, kHalfBlue, kHalfBlue},
                    HugeCase{"translucent rounded fill", [] { return fill(400, 8); }, kHalfBlue, kHalfBlue}),
    [](const testing::TestParamInfo<HugeCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

} // namespace
