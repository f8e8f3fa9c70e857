// A phone's host written to our interface runs the real game: the Java host
// (its Main on a real JVM, loading libpomeline.so, its host classes answering
// the game) plays the autoplay's stages with the same state hashes as the C++
// desktop host, and the JVM's JNI checks find nothing to report.

#include <gtest/gtest.h>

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

} // namespace
