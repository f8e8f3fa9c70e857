// The room on screen: `pomeline --scene room` shows the same room in a real window
// as headless, and a fever drawn headless matches its golden picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/Image.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "game/room/MainScene.h"
#include "tests/room/RoomTestFixture.h"

namespace {

// Checks how a room looks by comparing pictures rather than reading scene state. One path writes a
// saved game to disk, starts the built executable on copies of it and loads the screenshots it
// leaves behind; the other builds a room inside the test process and draws a single frame with a
// headless device. Both end in matchesGolden(), which either compares with the stored picture or,
// in update mode, replaces it. The saved game must be complete on disk before a run copies it.
int runPomeline(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), POMELINE_EXECUTABLE);
    return testing_support::runProgram(std::move(arguments));
}

/// Compares with tests/room/golden/<name> (±2 per channel); POMELINE_UPDATE_GOLDENS=1 writes it instead.
::testing::AssertionResult matchesGolden(const engine::Image& actual, const std::string& name) {
    const std::string golden = testing_support::sourcePath("tests/room/golden/" + name);
    // An unset variable gives null, and the && stops before a string is built from it. Only the
    // exact value "1" switches to writing, so "0" or "true" still compares.
    if (const char* update = std::getenv("POMELINE_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        if (!actual.savePng(golden)) return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess();
    }
    const engine::Image expected = engine::Image::load(golden);
    // An empty image counts as a missing golden and fails, so a new test cannot pass before its
    // picture has been written.
    if (expected.isEmpty()) return ::testing::AssertionFailure() << "no golden picture " << golden;
    const long different = actual.countPixelsBeyond(expected, 2);
    if (different == 0) return ::testing::AssertionSuccess();
    // The drawn picture goes to the system's temporary directory, outside the source tree:
    // "fever.png" is kept as "pomeline-actual-fever.png".
    const std::string kept = (std::filesystem::temp_directory_path() / ("pomeline-actual-" + name)).string();
    actual.savePng(kept);
    return ::testing::AssertionFailure() << different << " pixels differ from " << golden << "; drawn: " << kept;
}

} // namespace

class RoomScreenshotTest : public RoomTest {
protected:
    /// A saved game past the tutorial whose five bubbles have fixed texts, so two runs show the same room.
    void writeSavedRoom(const std::string& folder) {
        std::filesystem::create_directories(folder);
        // The writable path points at the saved folder only while the game is written; the last
        // line of this method puts the fixture's own store back.
        engine::FileUtils::getInstance().setWritablePath(folder);
        DataManager& state = data();
        startAfterTutorial();
        state.setCurrentFlow(1);
        state.setNextFlow(1);
        state.setExp(600);
        // The runs read the real clock; a mood of 0 has nothing left to lose, however slowly a run goes.
        state.setMood(0);
        // Reverses what startAfterTutorial() set: no place is free and all five hold a bubble.
        state.setEmptyNode({});
        state.setFullNode({1, 2, 3, 4, 5});
        const char* words[] = {"カレーは飲み物だよね？", "寝ぐせが天才的", "右ってどっちだっけ", "ねえねえ、ねえ！",
                               "冷蔵庫にあいさつした"};
        // Places count from 1 and the array from 0, so place 1 takes words[0] with a tap count of
        // 0, and place 5 takes words[4] with a tap count of 4.
        for (int place = 1; place <= 5; ++place) {
            state.boyakiWord[place] = words[place - 1];
            state.boyakiExp[place] = place;
            state.tapCount[place] = place - 1;
        }
        state.writeSaveData();
        // The stored tutorial completion: a room past it shows no tutorial layer.
        engine::KeyValueStore::getInstance().setIntegerForKey("Tutorial", 0);
        // Closed while the writable path still points at the saved folder, before the path changes
        // and before shoot() copies the folder.
        engine::KeyValueStore::getInstance().close();
        engine::FileUtils::getInstance().setWritablePath(store.path());
    }

    engine::Image shoot(const std::string& name, std::vector<std::string> extra) {
        const std::string data = folder_.path() + name;
        // Each run gets its own copy, so nothing one run writes reaches the next. The name must be
        // new within a test: copying onto existing files without an overwrite option throws.
        std::filesystem::copy(folder_.path() + "saved", data, std::filesystem::copy_options::recursive);
        const std::string shot = folder_.path() + name + ".png";
        // The room's own picture: no simulated ad lies over it.
        std::vector<std::string> arguments{"--scene",      "room",       "--lang",    "ja",           "--frames",
                                           "30",           "--data-dir", data,        "--screenshot", shot,
                                           "--server-url", kNoServerUrl, "--ad-fill", "none"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // A failed run is recorded but does not stop here; the image is still loaded, and the
        // caller's isEmpty() check is what ends the test.
        EXPECT_EQ(runPomeline(arguments), 0) << name;
        return engine::Image::load(shot);
    }

    testing_support::TemporaryFolder folder_;
};

TEST_F(RoomScreenshotTest, TheRoomInAWindowLooksAsItDoesHeadless) {
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none, just like an unset one.
    if (!display || !*display) GTEST_SKIP() << "no display (scripts/test.sh runs the suite under Xvfb)";
    writeSavedRoom(folder_.path() + "saved");
    const engine::Image headless = shoot("headless", {"--headless"});
    ASSERT_FALSE(headless.isEmpty());
    const engine::Image window = shoot("window", {"--renderer", "software"});
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(window.countPixelsBeyond(headless, 2), 0)
        << "largest difference " << window.maxChannelDifference(headless);
    EXPECT_TRUE(matchesGolden(headless, "room.png"));
}

TEST_F(RoomScreenshotTest, AFeverLooksAsItShould) {
    startAfterTutorial();
    // Set after startAfterTutorial(), whose mood of 100 would otherwise overwrite the 60 chosen
    // here.
    data().setCurrentFlow(6);
    data().setMood(60);
    const engine::Size design = engine::Director::getInstance().getDesignResolutionSize();
    // Declared before the renderer, which is built on a reference to it, so the device is
    // destroyed after the renderer.
    std::unique_ptr<engine::RenderDevice> device =
        engine::RenderDevice::createHeadless(static_cast<int>(design.width), static_cast<int>(design.height));
    engine::SceneRenderer renderer(*device);
    enterRoom();
    room()->startFever(0);
    advance(3.5f);
    // The 3.5 seconds are stepped through the harness first; this one explicit draw puts the state
    // reached by then on the canvas that is read back.
    renderer.drawFrame(engine::Director::getInstance().getDrawnScene());
    EXPECT_TRUE(matchesGolden(device->readCanvas(), "fever.png"));
}
