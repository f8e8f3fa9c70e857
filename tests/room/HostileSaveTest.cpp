// Damaged or edited saves played through the real room: whatever numbers a
// save holds, bubbles come, taps earn experience, a level-up is reached and
// the hero becomes a personality the game has.

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/KeyValueStore.h"
#include "game/room/Item.h"
#include "game/state/DataManagerTesting.h"
#include "game/state/EventNames.h"
#include "game/state/StateConfig.h"
#include "tests/room/RoomTestFixture.h"

namespace {

/// Far more game time than any of these saves needs to reach its goal.
constexpr float kPlayLimitSeconds = 900.0f;
/// A bubble grows by a tenth with each of its five taps (with room for float rounding).
constexpr float kLargestBubbleScale = 1.51f;

struct HostileSave {
    const char* what;
    std::string saveData;
    int tutorial = 0;
};

class HostileSaveTest : public RoomTest {
protected:
    /// Stores `save` as the last session left it and builds the game state from it.
    void load(const HostileSave& save) {
        auto& store = engine::KeyValueStore::getInstance();
        store.setStringForKey(state_config::kSaveDataKey, save.saveData);
        store.setIntegerForKey(state_config::kTutorialKey, save.tutorial);
        store.setIntegerForKey(state_config::kLaunchTimeKey, kNow);
        store.setIntegerForKey(state_config::kBackgroundTimeKey, kNow - 600);
        DataManagerTesting::resetInstance();
    }

    /// Taps every bubble that takes a tap until a level-up; false when none came in the time limit.
    bool playUntilLevelUp() {
        for (float played = 0; played < kPlayLimitSeconds; played += 0.25f) {
            for (int place : occupiedPlaces()) {
                Item* item = itemAt(place);
                EXPECT_LT(item->getFukidashiScale(), kLargestBubbleScale) << "place " << place;
                if (!item->acceptsTap()) continue;
                tapItem(place);
                if (harness->wasPosted(event_names::kLevelUp)) return true;
            }
            advance(0.25f);
        }
        return false;
    }
};

TEST_F(HostileSaveTest, EverySaveStillPlaysOnToALevelUpAndAPersonalityTheGameHas) {
    const HostileSave saves[] = {
        {"experience at the int minimum", R"({"Exp":-2147483648})"},
        {"a next flow below the table", R"({"Exp":290,"NextFlow":-1})"},
        {"a next flow above the table", R"({"Exp":290,"NextFlow":99})"},
        {"a next flow at the int maximum", R"({"Exp":290,"NextFlow":2147483647})"},
        {"a current flow not in the table", R"({"CurrentFlow":-7,"NextFlow":-7})"},
        {"a negative tutorial step", "{}", -1},
        {"a tutorial step at the int minimum", "{}", -2147483647 - 1},
        {"mood at the int minimum and time away", R"({"Exp":250,"Mood":-2147483648})"},
        {"lap and fevers at the int maximum", R"({"Exp":290,"Lap":2147483647,"FeverCnt":2147483647})"},
        {"a bubble tapped ten thousand times with the largest experience",
         R"({"Exp":290,"EmptyNode":"[2,3,4,5]","FullNode":"[1]","TapCount":"{\"1\":10000}",)"
         R"("BoyakiExp":"{\"1\":2147483647}","BoyakiWord":"{\"1\":\"x\"}"})"},
        {"places that do not exist", R"({"EmptyNode":"[]","FullNode":"[6,7,8,9,10]"})"},
    };
    for (const HostileSave& save : saves) {
        SCOPED_TRACE(save.what);
        harness.emplace();
        load(save);
        enterRoom();
        if (!playUntilLevelUp()) {
            ADD_FAILURE() << "no level-up in " << kPlayLimitSeconds << " s of play";
            continue;
        }
        EXPECT_EQ(data().getTutorialNum(), 0) << "a finished tutorial lets the game save";
        EXPECT_EQ(data().flows.count(data().getCurrentFlow()), 1u) << "flow " << data().getCurrentFlow();
        EXPECT_GE(data().getMood(), 0);
        EXPECT_LE(data().getMood(), 100);
    }
}

} // namespace
