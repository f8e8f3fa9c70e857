// A frame whose picture cannot have changed is neither drawn nor presented,
// and every change that shows draws again, to the same pixels a fresh
// renderer draws (no stale picture).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/SceneHarness.h"

namespace {

/// A small screen of the usual node kinds.
struct Screen {
    engine::Scene* scene = nullptr;
    engine::Node* panel = nullptr;
    engine::Sprite* sprite = nullptr;
    engine::Text* text = nullptr;
    engine::LoadingBar* bar = nullptr;
    // Child of the clipping window, not of the panel, so its position is relative to the window
    // and the window's clip cuts it.
    engine::Node* clipped = nullptr;

    // Builds the tree that the change cases alter. The members are plain pointers into it, kept so
    // that a case can reach one node without searching.
    Screen() {
        scene = engine::Scene::create();
        panel = engine::Node::create();
        // The size of the canvas freshPicture() creates, 750 x 1334. The fill is opaque, so the
        // panel serves as the background behind its children.
        panel->setContentSize({750, 1334});
        panel->setFillColor({250, 246, 238, 255});
        scene->addChild(panel);
        sprite = engine::Sprite::create("images/quadrants.png");
        sprite->setPosition(200, 1000);
        panel->addChild(sprite);
        text = engine::Text::create("Hello", "ChiaroStd-B", 32);
        text->setTextColor({40, 40, 40, 255});
        text->setPosition(375, 800);
        panel->addChild(text);
        // Starts half full, so the BarPercent case's step to 51 tests that even a one percent
        // change is noticed.
        bar = engine::LoadingBar::create("images/bar.png", 50);
        bar->setPosition(375, 600);
        panel->addChild(bar);
        engine::Node* window = engine::Node::create();
        window->setContentSize({200, 200});
        window->setPosition(100, 200);
        window->setClippingEnabled(true);
        panel->addChild(window);
        clipped = engine::Node::create();
        clipped->setContentSize({100, 100});
        clipped->setFillColor({30, 120, 200, 255});
        window->addChild(clipped);
    }
};

// Exact comparison, without the tolerance matchesGolden() allows: one differing byte fails. Sizes
// and pitches are compared first because memcmp reads pitch x height bytes from both pictures,
// which must then have the same layout.
bool samePixels(const engine::Image& a, const engine::Image& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.getPitch() != b.getPitch()) return false;
    return std::memcmp(a.getPixels(), b.getPixels(), static_cast<std::size_t>(a.getPitch()) * a.getHeight()) == 0;
}

/// What a renderer that never saw an earlier frame draws now.
engine::Image freshPicture() {
    // A new device as well as a new renderer, so nothing drawn earlier can carry over. The size
    // has to equal the fixture's canvas, or samePixels() returns false before looking at a pixel.
    // The renderer is declared after the device it refers to and so is destroyed before it.
    auto device = engine::RenderDevice::createHeadless(750, 1334);
    engine::SceneRenderer renderer(*device);
    // Takes the scene from the Director, not from the caller: a test must have run its scene
    // through the harness before it compares with this picture.
    renderer.drawFrame(engine::Director::getInstance().getDrawnScene());
    return device->readCanvas();
}

// One change to a fresh Screen. The harness is passed along for changes that show only after time
// has passed, such as an action or particles.
struct ChangeCase {
    const char* name;
    std::function<void(Screen&, testing_support::SceneHarness&)> change;
};

// Found by googletest through argument lookup; without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo(const ChangeCase& change, std::ostream* out) { *out << change.name; }

class UnchangedFrames : public testing::TestWithParam<ChangeCase> {};

TEST_P(UnchangedFrames, AChangeThatShowsDrawsTheNewPictureThenFramesRest) {
    // Comes before the Screen because it sets the search paths by which the Screen's pictures are
    // found.
    render_testing::RenderFixture fixture;
    testing_support::SceneHarness harness;
    Screen screen;
    harness.runScene(screen.scene);
    engine::SceneRenderer& renderer = fixture.getRenderer();
    // The renderer has no earlier frame to keep, so this one must be drawn. It is the baseline for
    // the checks below, hence the assertion that stops the test.
    ASSERT_TRUE(renderer.drawFrame(screen.scene));
    // Time passes without a visible change; stepping the scene must not by itself cause a redraw.
    harness.stepFrames(3);
    EXPECT_FALSE(renderer.drawFrame(screen.scene)) << "nothing changed";

    GetParam().change(screen, harness);
    EXPECT_TRUE(renderer.drawFrame(screen.scene));
    EXPECT_TRUE(samePixels(fixture.getDevice().readCanvas(), freshPicture()));
    // Also shows that freshPicture(), which drew the same scene with another renderer, left
    // nothing behind that makes this one draw again.
    EXPECT_FALSE(renderer.drawFrame(screen.scene)) << "the change is shown already";
}

using Harness = testing_support::SceneHarness;

// Each case runs as its own test with a new Screen, so changes do not add up. The case name
// becomes part of the test name and must therefore be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, UnchangedFrames,
    testing::Values(ChangeCase{"Move", [](Screen& s, Harness&) { s.sprite->setPosition(210, 1000); }},
                    ChangeCase{"Scale", [](Screen& s, Harness&) { s.sprite->setScale(1.5f); }},
                    ChangeCase{"Rotate", [](Screen& s, Harness&) { s.sprite->setRotation(30); }},
                    ChangeCase{"Fade", [](Screen& s, Harness&) { s.sprite->setOpacity(100); }},
                    ChangeCase{"Tint",
                               [](Screen& s, Harness&) {
                                   s.sprite->setColor({166, 166, 166});
                               }},
                    ChangeCase{"Hide", [](Screen& s, Harness&) { s.sprite->setVisible(false); }},
                    ChangeCase{"NewPicture", [](Screen& s, Harness&) { s.sprite->setTexture("images/bar.png"); }},
                    ChangeCase{"NewText", [](Screen& s, Harness&) { s.text->setString("Hello!"); }},
                    ChangeCase{"TextColour",
                               [](Screen& s, Harness&) {
                                   s.text->setTextColor({200, 0, 0, 255});
                               }},
                    ChangeCase{"FillColour",
                               [](Screen& s, Harness&) {
                                   s.panel->setFillColor({0, 0, 0, 255});
                               }},
                    ChangeCase{"BarPercent", [](Screen& s, Harness&) { s.bar->setPercent(51); }},
                    ChangeCase{
                        "ChildAdded",
                        [](Screen& s, Harness&) { s.panel->addChild(engine::Sprite::create("images/bar.png")); }},
                    ChangeCase{"ChildRemoved", [](Screen& s, Harness&) { s.sprite->removeFromParent(); }},
                    ChangeCase{"BehindItsParent", [](Screen& s, Harness&) { s.sprite->setLocalZOrder(-1); }},
                    ChangeCase{"ClippedChildMoves", [](Screen& s, Harness&) { s.clipped->setPosition(150, 150); }},
                    ChangeCase{"ActionStep",
                               [](Screen& s, Harness& h) {
                                   // Starting the action is not the change under test; the harness
                                   // step after it moves the sprite.
                                   s.sprite->runAction(engine::MoveBy::create(1, {60, 0}));
                                   h.stepFrames(1);
                               }},
                    ChangeCase{"Particles",
                               [](Screen& s, Harness& h) {
                                   s.panel->addChild(engine::ParticleSystem::create("particle/sparkle.json"));
                                   // Several steps, to give the new system time to have particles
                                   // on show.
                                   h.stepFrames(10);
                               }}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(UnchangedFrames, MovingPartsDrawEveryFrameToTheFullPictureAndInvalidateForcesOne) {
    render_testing::RenderFixture fixture;
    testing_support::SceneHarness harness;
    Screen screen;
    engine::ParticleSystem* sparks = engine::ParticleSystem::create("particle/sparkle.json");
    sparks->setPosition(375, 300);
    // Added last to the panel, so the sparks are drawn over its other children of the same order.
    screen.panel->addChild(sparks);
    harness.runScene(screen.scene);
    // Moving, turning and shrinking while the sparks fly: each frame draws only what changed.
    screen.sprite->runAction(engine::MoveBy::create(1, {200, -300}));
    screen.text->runAction(engine::ScaleTo::create(1, 0.5f));
    screen.bar->setRotation(10);
    engine::SceneRenderer& renderer = fixture.getRenderer();
    renderer.drawFrame(screen.scene);
    for (int frame = 0; frame < 20; ++frame) {
        harness.stepFrames(1);
        // Frame 0 sets 10 degrees again, so there the change comes from the rest of the scene;
        // frame 19 ends at 10 + 19 * 7 = 143.
        screen.bar->setRotation(static_cast<float>(10 + frame * 7));
        EXPECT_TRUE(renderer.drawFrame(screen.scene)) << "frame " << frame;
        // Compared inside the loop, so leftovers of a partial redraw are caught in the frame that
        // leaves them, before a later one can paint over them.
        EXPECT_TRUE(samePixels(fixture.getDevice().readCanvas(), freshPicture())) << "frame " << frame;
    }
    // Without the sparks, and with no harness step from here on, nothing moves. The next draw
    // takes in the removal and the one after it must rest.
    sparks->removeFromParent();
    renderer.drawFrame(screen.scene);
    EXPECT_FALSE(renderer.drawFrame(screen.scene));
    // The scene is unchanged, so the draw that follows is owed to this call alone; the last check
    // shows that it forces one frame, not all later ones.
    renderer.invalidate();
    EXPECT_TRUE(renderer.drawFrame(screen.scene));
    EXPECT_FALSE(renderer.drawFrame(screen.scene));
}

TEST(UnchangedFrames, ChangesFarApartRedrawTheirOwnRectanglesNotTheScreenBetweenThem) {
    render_testing::RenderFixture fixture;
    testing_support::SceneHarness harness;
    Screen screen;
    engine::Sprite* other = engine::Sprite::create("images/quadrants.png");
    other->setPosition(650, 100);
    screen.panel->addChild(other);
    harness.runScene(screen.scene);
    engine::SceneRenderer& renderer = fixture.getRenderer();
    renderer.drawFrame(screen.scene);
    // Two 64-point pictures in opposite corners of the screen move a little.
    screen.sprite->setPosition(205, 1005);
    other->setPosition(645, 95);
    // The counter keeps running, so the cost of the two moves is a difference. The first full
    // frame is already in it, and freshPicture() counts on its own renderer.
    const std::uint64_t before = renderer.getPixelsTouched();
    ASSERT_TRUE(renderer.drawFrame(screen.scene));
    EXPECT_TRUE(samePixels(fixture.getDevice().readCanvas(), freshPicture()));
    // Their one bounding box would be most of the screen; their own rectangles are a few thousand pixels
    // each, redrawn layer by layer (background, then the picture).
    const std::uint64_t touched = renderer.getPixelsTouched() - before;
    // A 64-pixel picture moved by 5 covers 69 x 69 = 4761 pixels, old and new place together; two
    // pictures in two layers make 19044, below the limit of 51200. One box around both would be
    // about 514 x 974, some 500000 pixels for a single layer.
    EXPECT_LT(touched, std::uint64_t{4} * 2 * 80 * 80) << "pixels written for the two moves";
}

TEST(UnchangedFrames, ANewCaptureOfARenderTextureShows) {
    render_testing::RenderFixture fixture;
    testing_support::SceneHarness harness;
    Screen screen;
    // Held by a RefPtr because it has no parent until it is added to the scene further down.
    const engine::RefPtr<engine::RenderTexture> shot(engine::RenderTexture::create(376, 668));
    shot->setPosition(375, 667);
    shot->setScale(0.5f);
    harness.runScene(screen.scene);
    ASSERT_TRUE(shot->render(*screen.panel));
    // Added to the scene beside the panel, not inside it, so that a capture of the panel does not
    // contain the capture itself.
    screen.scene->addChild(shot.get());
    engine::SceneRenderer& renderer = fixture.getRenderer();
    renderer.drawFrame(screen.scene);
    EXPECT_FALSE(renderer.drawFrame(screen.scene));
    screen.panel->setFillColor({0, 90, 0, 255});
    // Uses up the fill change while the shot still holds the old capture. The next redraw can then
    // be caused only by the new capture.
    ASSERT_TRUE(renderer.drawFrame(screen.scene));
    // The capture is now of a green panel; nothing else moved.
    ASSERT_TRUE(shot->render(*screen.panel));
    // No node was moved or recoloured since the last frame; the renderer has to notice that the
    // contents of the texture are new.
    EXPECT_TRUE(renderer.drawFrame(screen.scene));
    EXPECT_TRUE(samePixels(fixture.getDevice().readCanvas(), freshPicture()));
}

} // namespace
