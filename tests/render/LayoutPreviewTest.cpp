// The previewer's scene reloads its layout when the file changes on disk,
// headless: frames advance by the harness's fixed step, the file is rewritten
// between them.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "desktop/LayoutPreviewScene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/PngEncoder.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

namespace {

using desktop::LayoutPreviewScene;

// The name goes in twice, as the root's only child and as the node the timeline turns, so the
// animation always finds its target whatever name the test picks. It is pasted in raw, so it must
// need no JSON escaping. "Idle" turns the child from 0 to 90 over frames 0 to 30.
std::string layoutWith(const std::string& childName) {
    return R"({ "root": { "name": "Preview", "children": [ { "name": ")" + childName +
           R"(" } ] }, "animations": [ { "name": "Idle", "start": 0, "end": 30 } ],
      "timeline": [ { "node": ")" +
           childName + R"(", "property": "rotation",
        "frames": [ { "frame": 0, "value": 0 }, { "frame": 30, "value": 90 } ] } ] })";
}

// Each test gets its own folder holding one layout. The search paths live in a singleton, so
// TearDown() resets them before the members, and with them the folder, are destroyed.
class LayoutPreviewReload : public testing::Test {
protected:
    void SetUp() override {
        folder_.write("layout/Preview.json", layoutWith("First"));
        engine::FileUtils::getInstance().setSearchPaths({folder_.path()});
    }
    void TearDown() override { engine::FileUtils::getInstance().setSearchPaths({""}); }

    LayoutPreviewScene* show(bool watch) {
        // The scene is asked for the .csb name although the folder holds only the .json, so these
        // tests also rely on the loader finding the one through the other.
        auto* scene = LayoutPreviewScene::create("layout/Preview.csb", "Idle", watch);
        harness_.runScene(scene);
        return scene;
    }
    static bool has(LayoutPreviewScene* scene, const char* child) {
        // Asks for the layout root anew on each call, because a reload replaces it and an earlier
        // pointer would belong to the old layout.
        return scene->getLayoutRoot()->getChildByName(child) != nullptr;
    }

    testing_support::TemporaryFolder folder_;
    testing_support::SceneHarness harness_;
};

TEST_F(LayoutPreviewReload, AnEditShowsWithinHalfASecondAndPlaysAgain) {
    LayoutPreviewScene* scene = show(true);
    harness_.stepSeconds(1.0f);
    EXPECT_EQ(scene->getReloadCount(), 0) << "an unchanged file is not reloaded";
    ASSERT_TRUE(has(scene, "First"));

    folder_.write("layout/Preview.json", layoutWith("Second"));
    // The extra 0.05 s carries the clock past the next check of the file even when the interval is
    // not a whole number of frames.
    harness_.stepSeconds(LayoutPreviewScene::kWatchInterval + 0.05f);
    EXPECT_EQ(scene->getReloadCount(), 1);
    EXPECT_TRUE(has(scene, "Second"));
    EXPECT_FALSE(has(scene, "First")) << "the old layout leaves the scene";
    EXPECT_EQ(scene->getChildrenCount(), 1u);

    // Fetched only after the reload, from the new root. Its rotation climbs from 0 to 90 during
    // "Idle", so a few frames are enough to see it grow.
    engine::Node* second = scene->getLayoutRoot()->getChildByName("Second");
    const float before = second->getRotation();
    harness_.stepFrames(5);
    EXPECT_GT(second->getRotation(), before) << "the new layout's animation plays";
    // With no further write the count must stay at 1: one edit gives one reload, not one per
    // check.
    harness_.stepSeconds(2.0f);
    EXPECT_EQ(scene->getReloadCount(), 1);
}

TEST_F(LayoutPreviewReload, AHalfWrittenFileShowsWhatLoadsAndTheNextSaveComesBack) {
    LayoutPreviewScene* scene = show(true);
    // Has to exist before the reload, or the loader's message would be missed.
    testing_support::LogCapture log;
    folder_.write("layout/Preview.json", R"({ "root": { "name": "Preview", "children": [ )");
    harness_.stepSeconds(LayoutPreviewScene::kWatchInterval + 0.05f);
    // An attempt that fails to parse still counts as a reload, which is why the repaired file
    // below brings the count to 2.
    EXPECT_EQ(scene->getReloadCount(), 1);
    EXPECT_TRUE(log.contains("not valid JSON")) << "the loader names the broken file";
    EXPECT_NE(scene->getLayoutRoot(), nullptr);

    folder_.write("layout/Preview.json", layoutWith("Fixed"));
    harness_.stepSeconds(LayoutPreviewScene::kWatchInterval + 0.05f);
    EXPECT_EQ(scene->getReloadCount(), 2);
    EXPECT_TRUE(has(scene, "Fixed"));
}

TEST_F(LayoutPreviewReload, WithoutWatchingTheFirstLayoutStays) {
    LayoutPreviewScene* scene = show(false);
    folder_.write("layout/Preview.json", layoutWith("Second"));
    harness_.stepSeconds(2.0f);
    EXPECT_EQ(scene->getReloadCount(), 0);
    EXPECT_TRUE(has(scene, "First"));
}

/// An 8 x 8 PNG of one opaque colour.
std::string solidPng(std::uint32_t argb) {
    // 64 pixels are 8 rows of 8. Each is a 32-bit word, so a row takes 8 * 4 = 32 bytes.
    const std::vector<std::uint32_t> pixels(64, argb);
    return engine::encodePng(pixels.data(), 8, 8, 8 * 4, engine::PixelOrder::ArgbWords);
}

TEST(LayoutPreviewPictures, APictureRebuiltOnDiskIsDrawnAfresh) {
    render_testing::RenderFixture fixture;
    testing_support::TemporaryFolder folder;
    folder.write("pic.png", solidPng(0xffff0000u));
    folder.write("layout/Picture.json", R"({ "root": { "name": "Picture", "size": [750, 1334], "children": [
        { "type": "Sprite", "name": "Pic", "texture": "pic.png", "position": [375, 667], "scale": 10 } ] } })");
    // Must follow the fixture's construction, which sets search paths of its own that this call
    // replaces.
    engine::FileUtils::getInstance().setSearchPaths({folder.path()});
    testing_support::SceneHarness harness;
    auto* scene = LayoutPreviewScene::create("layout/Picture.csb", "", true);
    harness.runScene(scene);
    // Each call draws a new frame. The first one, before the file changes, gets the red picture
    // drawn once, so a texture kept from it would show up in the second.
    const auto centre = [&] { return fixture.drawFrame().getPixel(375, 667); };
    EXPECT_EQ(centre().r, 255);

    folder.write("pic.png", solidPng(0xff0000ffu)); // the generator rebuilt the picture
    harness.stepSeconds(LayoutPreviewScene::kWatchInterval + 0.05f);
    EXPECT_EQ(scene->getReloadCount(), 1) << "a picture the layout names is watched with it";
    const engine::Color4B after = centre();
    EXPECT_EQ(after.r, 0);
    EXPECT_EQ(after.b, 255) << "the old texture is not drawn again";
}

} // namespace
