// A phone's host written to our interface runs the real game: the Java host
// (its Main on a real JVM, loading libpomeline.so, its host classes answering
// the game) plays the autoplay's stages with the same state hashes as the C++
// desktop host, and the JVM's JNI checks find nothing to report.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/autoplay/AutoplayRuns.h"
#include "tests/support/TestSupport.h"

namespace {

using autoplay_testing::checkpoints;
using autoplay_testing::GameRun;
using autoplay_testing::joined;

TEST(JavaHostAutoplayTest, TheJavaHostPlaysEveryStageWithTheDesktopHostsHashes) {
    testing_support::TemporaryFolder desktopFolder;
    testing_support::TemporaryFolder javaFolder;
    const GameRun desktop = autoplay_testing::autoplay("random:5", 1, desktopFolder.path(), "ja");
    const GameRun java = autoplay_testing::javaAutoplay("random:5", 1, javaFolder.path(), "ja");
    ASSERT_EQ(desktop.status, 0) << joined(desktop.lines);
    ASSERT_EQ(java.status, 0) << joined(java.lines);
    EXPECT_FALSE(checkpoints(desktop).empty());
    EXPECT_EQ(checkpoints(java), checkpoints(desktop)) << joined(java.lines);
    EXPECT_EQ(joined(java.lines).find("in native method"), std::string::npos) << joined(java.lines);
}

TEST(JavaHostAutoplayTest, TheJavaHostRunsTheGameFrameByFrameInTheFolderItHandsOver) {
    // Two seconds of the download scene drawn through nativeDrawFrame, then nativePause and nativeDestroy;
    // the game keeps its store in the writable folder nativeCreate handed over.
    testing_support::TemporaryFolder folder;
    const GameRun run = autoplay_testing::javaGame(120, folder.path(), "ja");
    ASSERT_EQ(run.status, 0) << joined(run.lines);
    EXPECT_NE(joined(run.lines).find("java host: first frame"), std::string::npos) << joined(run.lines);
    EXPECT_EQ(joined(run.lines).find("in native method"), std::string::npos) << joined(run.lines);
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "store.sqlite")) << joined(run.lines);
}

} // namespace
