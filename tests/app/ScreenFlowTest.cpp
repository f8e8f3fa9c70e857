// The seam every screen reaches the others through: a flow installed for a
// scope takes the calls and the one before it comes back afterwards; a call
// no flow takes does nothing and says so in one line. The table of the
// screen graph draws as one arrow a row.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/ScreenFlow.h"
#include "game/flow/ScreenGraph.h"
#include "game/flow/ScreenGraphDot.h"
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

TEST(ScreenGraphDotTest, TheDrawingNamesEachLayerOnceAndDrawsEveryRowAsOneArrow) {
    const std::string dot = screen_graph::toDot();
    std::set<std::string> declared;
    std::size_t arrows = 0;
    std::istringstream lines(dot);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" -> ") != std::string::npos) {
            ++arrows;
        } else if (line.find("[shape=ellipse]") != std::string::npos) {
            EXPECT_TRUE(declared.insert(line).second) << "declared twice: " << line;
        }
    }
    EXPECT_EQ(arrows, screen_graph::kTransitions.size());
    EXPECT_EQ(dot.rfind("digraph screens {", 0), 0u);
    EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");
}
