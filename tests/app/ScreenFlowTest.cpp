// The seam every screen reaches the others through: a flow installed for a
// scope takes the calls and the one before it comes back afterwards; a call
// no flow takes does nothing and says so in one line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/ScreenFlow.h"
#include "tests/support/TestSupport.h"

namespace {

class RecordingFlow : public ScreenFlow {
public:
    void roomToAlbum() override { calls.push_back("roomToAlbum"); }
    std::vector<std::string> calls;

protected:
    void unhandled(const std::string& call) override { calls.push_back("unhandled " + call); }
};

TEST(ScreenFlowTest, AScopedFlowTakesTheCallsAndTheOneBeforeItComesBack) {
    RecordingFlow outer;
    ScopedScreenFlow useOuter(outer);
    {
        RecordingFlow inner;
        ScopedScreenFlow useInner(inner);
        screenFlow().roomToAlbum();
        EXPECT_FALSE(screenFlow().pushTalk());
        EXPECT_EQ(inner.calls, (std::vector<std::string>{"roomToAlbum", "unhandled pushTalk"}));
    }
    screenFlow().loginBonusToVoice("voice.csv");
    EXPECT_EQ(outer.calls, (std::vector<std::string>{"unhandled loginBonusToVoice voice.csv"}));
}

TEST(ScreenFlowTest, WithNoFlowInstalledACallDoesNothingAndSaysSoInOneLine) {
    testing_support::LogCapture log;
    EXPECT_FALSE(screenFlow().isVideoReady());
    EXPECT_EQ(screenFlow().createSelfAd(), nullptr);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("isVideoReady has no flow to take it")) << log.lines().front();
}

} // namespace
