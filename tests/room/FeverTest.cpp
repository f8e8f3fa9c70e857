// The fever: its opening, what it changes in the room, its end 25 s after it
// starts, and the small hero's animations.

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Clock.h"
#include "engine/scene/EventDispatcher.h"
#include "game/room/Item.h"
#include "game/room/SdChara.h"
#include "game/state/EventNames.h"
#include "tests/room/RoomTestFixture.h"

namespace {

/// The opening waits 1.0 s, then its "In" plays for 100 frames.
constexpr float kOpeningSeconds = 1.0f + 100.0f / 60.0f;

void post(std::string_view event) { engine::EventDispatcher::getInstance().dispatchCustomEvent(event); }

} // namespace

// Adds a visibility check by path to the room fixture, which supplies the room, the harness and
// the recorded audio.
class FeverTest : public RoomTest {
protected:
    // A missing node counts as not shown, so a false result alone does not prove that the path
    // exists. The paths expected to be hidden in these tests are also expected to be shown at
    // another moment.
    bool shown(std::string_view path) const {
        engine::Node* found = node(path);
        return found && found->isVisible();
    }
};

// Follows the opening by time for 2 chances and for 1. At 0.9 s the usual music still plays, at
// 1.1 s the fever music and voice have begun, and once the opening is over the chance is spent and
// the room has changed.
TEST_F(FeverTest, AShareFeverSpendsOneChanceAndTurnsTheRoomIntoTheFever) {
    for (const auto& [chances, left, animation] : {std::tuple{2, 1, "count1"}, std::tuple{1, 0, "count0"}}) {
        SCOPED_TRACE(chances);
        // Each round gets a new harness; emplace destroys the previous one first, so the second
        // round does not start inside the first one's fever.
        harness.emplace();
        startAfterTutorial();
        data().setMood(50);
        data().setFeverCnt(chances);
        enterRoom();
        // Drops the sounds recorded while the room was entered, so that the voice counted below
        // belongs to the opening.
        audio->clear();
        post(event_names::kFever);
        advance(0.9f);
        EXPECT_EQ(CustomAudioManager::getInstance().getCurrentBgm(), "main.mp3") << "the opening waits 1 s";
        advance(0.2f);
        EXPECT_EQ(CustomAudioManager::getInstance().getCurrentBgm(), "fever.mp3");
        EXPECT_EQ(effectsPlayed("sounds/voice/fever_00.mp3"), 1);
        EXPECT_EQ(data().getFeverCnt(), chances) << "the fever starts when the opening ends";
        // In total 0.9 + 0.2 + 1.667 = 2.767 s have now passed, a tenth of a second more than the
        // opening takes.
        advance(kOpeningSeconds - 1.0f);

        EXPECT_EQ(data().getFeverCnt(), left);
        EXPECT_EQ(room()->getShareTimeline()->getCurrentAnimationName(), animation);
        EXPECT_EQ(data().getFeverTime(), engine::Clock::now() + 25);
        EXPECT_TRUE(shown("BgUI/feverEffect"));
        EXPECT_FALSE(shown("Right"));
        EXPECT_FALSE(shown("Footer"));
        EXPECT_NE(node("FeverNode"), nullptr);
        EXPECT_NE(node("ParChara"), nullptr);
        EXPECT_EQ(room()->getChildByName("FeverStartLayer2"), nullptr) << "the opening is removed";
        EXPECT_EQ(data().getMood(), 100);
        EXPECT_FALSE(room()->isScheduled("MoodScheduler"));
        EXPECT_TRUE(room()->isScheduled("FeverScheduler"));
        EXPECT_TRUE(room()->getSdChara()->getFeverFlg());
        EXPECT_EQ(heroAnimation(), "boost");
        // The interval counts tenths of a second, so 10 means one bubble a second.
        EXPECT_EQ(room()->getItemInterval(), 10);
    }
}

TEST_F(FeverTest, TheFeverEnds25SecondsAfterItStartsWithinATenthOfASecond) {
    startAfterTutorial();
    enterRoom();
    // The wall clock reads whole seconds: start the fever late in a second so that 25 s later it has moved on.
    advance(0.9f);
    // Called directly, without the opening, so the 25 s count from this line.
    room()->startFever(0);
    const double started = elapsed();
    advance(24.9f);
    EXPECT_TRUE(room()->isScheduled("FeverScheduler"));
    // The limit of 30 s keeps a fever that never ends from hanging the test; the loop then stops
    // and the upper bound below fails.
    while (room()->isScheduled("FeverScheduler") && elapsed() - started < 30)
        advance(1.0f / 60);
    EXPECT_GE(elapsed() - started, 25.0);
    // Checked every 0.1 s, within one frame of it.
    EXPECT_LE(elapsed() - started, 25.1 + 1.0 / 60);

    EXPECT_EQ(CustomAudioManager::getInstance().getCurrentBgm(), "main.mp3");
    EXPECT_FALSE(shown("BgUI/feverEffect"));
    EXPECT_TRUE(shown("Right"));
    EXPECT_TRUE(shown("Footer"));
    EXPECT_EQ(node("FeverNode"), nullptr);
    EXPECT_EQ(node("ParChara"), nullptr);
    EXPECT_FALSE(room()->getSdChara()->getFeverFlg());
    EXPECT_EQ(heroAnimation(), "stay");
    EXPECT_TRUE(room()->isScheduled("MoodScheduler"));
}

TEST_F(FeverTest, MoodStaysFullAndABubbleAppearsEverySecondWhilePlacesAreFree) {
    startAfterTutorial();
    data().setMood(60);
    enterRoom();
    room()->startFever(0);
    EXPECT_EQ(data().getMood(), 100);
    advance(3.05f);
    EXPECT_EQ(occupiedPlaces().size(), 2u) << "one bubble per second, the first after one whole interval";
    advance(10);
    // About 13 s have passed at one bubble a second, but there are only five places, so the number
    // stops there.
    EXPECT_EQ(occupiedPlaces().size(), 5u);
    EXPECT_EQ(data().getMood(), 100) << "no decay during a fever";
}

TEST_F(FeverTest, TheHeroJumpsForAFlyingBubbleButNotDuringAFever) {
    startAfterTutorial();
    // The last flow's goal is far away: the taps below never level up into a chapter.
    data().setCurrentFlow(12);
    data().setNextFlow(12);
    data().setFullNode({1, 2});
    data().setEmptyNode({3, 4, 5});
    enterRoom();
    // The fifth tap sends the bubble off, and that flight is what makes the hero jump.
    for (int tap = 0; tap < 5; ++tap)
        tapItem(1);
    harness->stepFrames(1);
    EXPECT_EQ(heroAnimation(), "happy");
    advance(1.0f);
    EXPECT_EQ(heroAnimation(), "stay");

    // The hero is back at "stay" before the fever starts, so the "boost" below comes from the
    // fever.
    room()->startFever(0);
    for (int tap = 0; tap < 5; ++tap)
        tapItem(2);
    EXPECT_TRUE(harness->wasPosted(event_names::kJump));
    advance(0.5f);
    EXPECT_EQ(heroAnimation(), "boost");
    advance(2.0f);
    EXPECT_EQ(heroAnimation(), "boost") << "boost repeats until the fever ends";
}

TEST_F(FeverTest, AFeverStartedWhileOneRunsExtendsItWithoutASecondOverlay) {
    startAfterTutorial();
    enterRoom();
    room()->startFever(0);
    advance(10);
    room()->startFever(0);
    // One fever has two overlay nodes, FeverNode and ParChara. If the second start added its own
    // pair, the count would be 4.
    int overlays = 0;
    for (engine::Node* child : view()->getChildren())
        if (child->getName() == "FeverNode" || child->getName() == "ParChara") ++overlays;
    EXPECT_EQ(overlays, 2);
    // This is 34.5 s after the first start but only 24.5 s after the second. Had the first end
    // time stayed in force, the overlay would have gone 9.5 s ago. The next step reaches 26 s
    // after the second start, past its end.
    advance(24.5f);
    EXPECT_NE(node("FeverNode"), nullptr) << "the second start counts its own 25 s";
    advance(1.5f);
    EXPECT_EQ(node("FeverNode"), nullptr);
    EXPECT_TRUE(shown("Footer"));
}
