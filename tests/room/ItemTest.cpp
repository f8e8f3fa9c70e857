// Bubbles: spawning, the place choice, taps, the flight, rebuilding in a new
// room, the time away, the tutorial rules and the point labels.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>

#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/ModalLayer.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGlyph.h"
#include "game/app/ScreenFlow.h"
#include "game/room/Item.h"
#include "game/room/PlaceShuffle.h"
#include "game/room/PointLabel.h"
#include "game/room/RoomConfig.h"
#include "game/room/SecondRoundLayer.h"
#include "game/state/EventNames.h"
#include "game/state/StateConfig.h"
#include "tests/room/RoomTestFixture.h"

namespace {

// The effect that effectsPlayed counts in the tap tests. An accepted tap plays it once, so a
// refused tap shows as an unchanged count.
const std::string kTapSound = "sounds/se/item_tap.mp3";

// Gives "" both when the node is missing and when it is not a Text, so a test that compares two
// results must first make sure one of them is not empty. The item itself must not be null.
std::string bubbleText(Item* item) {
    auto* text = dynamic_cast<engine::Text*>(item->findNode("Item/Main/ItemText"));
    return text ? text->getString() : "";
}

// Collects the texts of the point labels directly under the item layer, in child order. Other
// children, such as the bubbles, are skipped. Comparing the whole vector checks the number of
// labels along with their texts.
std::vector<std::string> pointLabels(engine::Node* itemLayer) {
    std::vector<std::string> texts;
    for (engine::Node* child : itemLayer->getChildren()) {
        if (!dynamic_cast<PointLabel*>(child)) continue;
        // The first child of a PointLabel is the root of its loaded layout; the text is looked up
        // below that root.
        if (auto* text = dynamic_cast<engine::Text*>(child->getChildren().front()->findNode("ExpLabel")))
            texts.push_back(text->getString());
    }
    return texts;
}

} // namespace

class ItemTest : public RoomTest {};

// The order has to be repeatable because other tests name the exact place a bubble appears at. A
// generator carried over from call to call would make these results depend on what ran before.
TEST(PlaceShuffle, TheSameFreeListAlwaysGivesTheSameOrder) {
    // Expected orders computed with an independent MT19937 (seed 5489) and the rejection draw.
    EXPECT_EQ(room::shufflePlaces({1, 2, 3, 4, 5}), (std::vector<int>{3, 2, 1, 4, 5}));
    // Three entries come back reversed here and in the next line, whatever their values: the order
    // depends on positions and length, not on the place numbers.
    EXPECT_EQ(room::shufflePlaces({2, 4, 5}), (std::vector<int>{5, 4, 2}));
    EXPECT_EQ(room::shufflePlaces({5, 4, 2}), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(room::shufflePlaces({1, 3}), (std::vector<int>{1, 3}));
    EXPECT_EQ(room::shufflePlaces({3}), (std::vector<int>{3}));
    // With no free place there is nothing to draw from, and the empty list must come back as it
    // is.
    EXPECT_TRUE(room::shufflePlaces({}).empty());
}

// Traces one spawn. The free list {2, 4, 5} shuffles to {5, 4, 2}; the front, 5, gets the bubble
// and joins the end of the full list, and the rest, {4, 2}, is stored in its shuffled order as the
// new free list.
TEST_F(ItemTest, SpawningChoosesTheFirstShuffledFreePlaceAndStoresTheShuffledRest) {
    startAfterTutorial();
    // Both lists are set before enterRoom, because the room builds the bubbles of the full places
    // as it is entered.
    data().setEmptyNode({2, 4, 5});
    data().setFullNode({1, 3});
    enterRoom();
    EXPECT_EQ(room()->getItemInterval(), 40);
    // An interval of 40 counts comes to about four seconds: nothing new may show at 3.95 s, and
    // the bubble must be there by 4.3 s.
    advance(3.95f);
    EXPECT_EQ(occupiedPlaces(), (std::vector<int>{1, 3}));
    advance(0.35f);
    EXPECT_EQ(occupiedPlaces(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(data().getEmptyNode(), (std::vector<int>{4, 2}));
    EXPECT_EQ(data().getFullNode(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(data().getItemCount(), 1);
}

// Both sides of each band edge are tried: 80 and up gives 40, 40 to 79 gives 150, below 40 gives
// 200. A running fever gives 10 whatever the mood is.
TEST_F(ItemTest, SpawnIntervalFollowsTheFeverAndTheMoodBands) {
    startAfterTutorial();
    enterRoom();
    struct Case {
        int mood;
        int feverEnd;
        int interval;
    };
    // The last two cases fix the end of a fever: one that ends exactly at the current second still
    // counts as running, and one that ended a second earlier does not.
    for (const Case& c : {Case{80, 0, 40}, Case{79, 0, 150}, Case{40, 0, 150}, Case{39, 0, 200}, Case{0, 0, 200},
                          Case{10, kNow, 10}, Case{10, kNow - 1, 200}}) {
        data().setMood(c.mood);
        data().setFeverTime(c.feverEnd);
        EXPECT_EQ(room()->getItemInterval(), c.interval) << "mood " << c.mood << " fever end " << c.feverEnd;
    }
}

TEST_F(ItemTest, WithEveryPlaceTakenTheCountWaitsAndAFreedPlaceFillsOneIntervalLater) {
    startAfterTutorial();
    data().setEmptyNode({});
    data().setFullNode({1, 2, 3, 4, 5});
    enterRoom();
    advance(10);
    // The counter must stay at 0 while no place is free. If it ran on through these ten seconds,
    // the place freed below would be filled at once instead of a whole interval later.
    EXPECT_EQ(room()->getItemTickCounter(), 0);
    for (int tap = 0; tap < 5; ++tap)
        tapItem(3);
    // The fifth tap frees the place, so the free list holds 3 as soon as the taps are done,
    // without waiting for the flight to end.
    EXPECT_EQ(data().getEmptyNode(), (std::vector<int>{3}));
    advance(3.95f);
    EXPECT_EQ(data().getEmptyNodeCount(), 1) << "not refilled at once";
    advance(0.35f);
    EXPECT_EQ(data().getEmptyNodeCount(), 0);
}

// Follows one bubble from its first tap to its removal. Its value 3 times the multiplier 6 gives
// 18 a tap, so the total is 72 after four taps and 90 after five.
TEST_F(ItemTest, FiveTapsGiveExperienceAndSendTheBubbleToTheHeart) {
    startAfterTutorial();
    data().setMood(50); // multiplier 4 + 2
    data().setFullNode({2});
    data().setEmptyNode({1, 3, 4, 5});
    // Stored before the room is entered, so the bubble is built with this value instead of a drawn
    // one and the sums below are fixed.
    data().boyakiExp[2] = 3;
    enterRoom();
    Item* item = itemAt(2);
    ASSERT_NE(item, nullptr);
    for (int tap = 1; tap <= 4; ++tap) {
        tapItem(2);
        // Each tap adds a tenth to the scale: 1.1, 1.2, 1.3, then 1.4 after the fourth.
        EXPECT_FLOAT_EQ(item->getScale(), 1.0f + 0.1f * tap);
        EXPECT_EQ(data().tapCount.at(2), tap);
    }
    EXPECT_EQ(data().getExp(), 4 * 3 * 6);
    EXPECT_EQ(effectsPlayed(kTapSound), 4);
    // Forgets the events posted so far, so that a jump found below can only come from the fifth
    // tap.
    harness->clearPosted();
    tapItem(2);
    EXPECT_EQ(data().getExp(), 5 * 3 * 6);
    EXPECT_TRUE(item->isMoving());
    EXPECT_TRUE(harness->wasPosted(event_names::kJump));
    // The freed place goes to the end of the free list at the moment of the tap, while the bubble
    // is still in the air.
    EXPECT_EQ(data().getEmptyNode(), (std::vector<int>{1, 3, 4, 5, 2}));
    EXPECT_TRUE(data().getFullNode().empty());
    // The three counts add up to 0 only if all three maps have dropped place 2. An entry left
    // behind would pass its progress, value or text on to the next bubble there.
    EXPECT_EQ(data().tapCount.count(2) + data().boyakiExp.count(2) + data().boyakiWord.count(2), 0u);
    EXPECT_EQ(pointLabels(room()->getItemLayer()), std::vector<std::string>(5, "+18P"));

    // A sixth tap while it flies plays nothing and gives nothing.
    advance(0.1f);
    tapItem(2);
    // Five plays belong to the five accepted taps; a sixth would mean the flying bubble still
    // reacted.
    EXPECT_EQ(effectsPlayed(kTapSound), 5);
    EXPECT_EQ(data().getExp(), 90);

    // The flight ends at the heart, "Absorb" plays, the heart beats and the bubble is gone.
    engine::Node* heartPos = node("ExpHeartPos");
    advance(0.6f);
    // The bubble's position is in its parent's space and has to be brought to world space before
    // it can be compared with the heart's.
    const engine::Vec2 at = item->getParent()->convertToWorldSpace(item->getPosition());
    EXPECT_NEAR(at.x, heartPos->getPositionX(), 1.0f);
    EXPECT_NEAR(at.y, heartPos->getPositionY(), 1.0f);
    EXPECT_EQ(item->getCurrentAnimation(), "Absorb");
    // The bubble is removed during this step, so the item pointer must not be used after it; the
    // next line looks the place up afresh.
    advance(0.5f);
    EXPECT_EQ(itemAt(2), nullptr);
    EXPECT_EQ(heroAnimation(), "stay") << "the jump is over";
}

// Counts the actions the engine holds before and after further bubbles reach the heart, to show
// that the heart does not gather one more animation with each of them.
TEST_F(ItemTest, TheHeartKeepsOneAnimationHoweverManyBubblesItAbsorbs) {
    startAfterTutorial();
    // The last flow's goal is far away: the taps below never level up into a chapter.
    data().setCurrentFlow(12);
    data().setNextFlow(12);
    data().setFullNode({1, 2, 3});
    data().setEmptyNode({4, 5});
    enterRoom();
    engine::ActionManager& actions = engine::Director::getInstance().getActionManager();
    // Five taps send the bubble off, and one second covers the flight and its absorption. The
    // three calls together stay below the four seconds of the shortest interval outside a fever,
    // so no new bubble disturbs the count.
    auto absorb = [this](int place) {
        for (int tap = 0; tap < 5; ++tap)
            tapItem(place);
        advance(1.0f);
    };
    absorb(1);
    // Taken after the first absorption, when the heart's own animation is already included along
    // with those of the two bubbles still waiting.
    const std::size_t kept = actions.getNumberOfRestingActions() + actions.getNumberOfRunningActions();
    absorb(2);
    absorb(3);
    // Each remaining bubble takes one action away as it goes, which makes two fewer. Had the heart
    // kept a new action for each of them, the total would have stayed at the same number.
    EXPECT_EQ(actions.getNumberOfRestingActions() + actions.getNumberOfRunningActions(), kept - 2)
        << "the two other bubbles' animations are gone with them; nothing new is kept";
}

TEST_F(ItemTest, ABubbleTappedThreeTimesKeepsItsProgressValueAndTextInANewRoom) {
    startAfterTutorial();
    data().setFullNode({4});
    data().setEmptyNode({1, 2, 3, 5});
    enterRoom();
    for (int tap = 0; tap < 3; ++tap)
        tapItem(4);
    // Value and text are copied out now, because the bubble they come from belongs to the room
    // that is about to be replaced.
    const int value = itemAt(4)->getExp();
    const std::string text = bubbleText(itemAt(4));
    // bubbleText gives "" for a missing node too, so without this check two missing texts would
    // compare as equal further down.
    ASSERT_FALSE(text.empty());

    // Later, so that a new draw would be seeded differently.
    engine::Clock::setFixedTime(kNow + 1000);
    enterNewRoom();
    Item* rebuilt = itemAt(4);
    ASSERT_NE(rebuilt, nullptr);
    // The scale is worked out again from the stored tap count: 1 + 3 * 0.1 = 1.3.
    EXPECT_FLOAT_EQ(rebuilt->getScale(), 1.3f);
    EXPECT_EQ(rebuilt->getStatus(), 3);
    EXPECT_EQ(rebuilt->getExp(), value);
    EXPECT_EQ(bubbleText(rebuilt), text);
    const int before = data().getExp();
    // Two taps complete the five, because the three from the earlier room still count. A bubble
    // that had started over would not fly yet.
    tapItem(4);
    tapItem(4);
    EXPECT_TRUE(rebuilt->isMoving());
    EXPECT_EQ(data().getExp(), before + 2 * value * data().getExpAllBonus());
}

TEST_F(ItemTest, BubbleTextsTakeLineBreaksForSemicolons) {
    startAfterTutorial();
    // With a single line in the table the draw has only one possible result, so the exact text and
    // value can be expected.
    data().items[0] = {ItemPrototype()};
    data().items[0][0].setBoyaki("外;まぶしい");
    data().items[0][0].setExp(2);
    data().setFullNode({1});
    data().setEmptyNode({2, 3, 4, 5});
    enterRoom();
    EXPECT_EQ(bubbleText(itemAt(1)), "外\r\nまぶしい");
    EXPECT_EQ(itemAt(1)->getExp(), 2);
    // The stored text is the converted one, with the line break already in place of the semicolon.
    EXPECT_EQ(data().boyakiWord.at(1), "外\r\nまぶしい");
}

TEST_F(ItemTest, ANewPersonalitysRoomShowsOnlyItsOwnLinesAndNoneTwice) {
    startAfterTutorial();
    // There are exactly as many lines as places, so the room has to use each of them once; any
    // repeat or leftover from before is bound to show in the set below.
    const std::vector<std::string> lines = {"a", "b", "c", "d", "e"};
    data().items[0].clear();
    for (const std::string& line : lines) {
        data().items[0].emplace_back();
        data().items[0].back().setBoyaki(line);
        data().items[0].back().setExp(1);
    }
    // Bubbles kept from the previous personality's room: one of its lines, one of this one's.
    data().boyakiWord = {{1, "the old grumble"}, {2, "a"}};
    // Place 1 holds a line that is not in the table, so both its text and its value 9 must be
    // replaced. Place 2 holds "a", which is in the table and must stay, and so no other place may
    // draw "a".
    data().boyakiExp = {{1, 9}, {2, 1}};
    data().setFullNode({1, 2, 3, 4, 5});
    data().setEmptyNode({});
    enterRoom();
    std::set<std::string> shown;
    for (int place = 1; place <= 5; ++place) {
        ASSERT_NE(itemAt(place), nullptr) << place;
        const std::string text = bubbleText(itemAt(place));
        EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << place << ": " << text;
        shown.insert(text);
    }
    EXPECT_EQ(shown.size(), lines.size()) << "a line shows twice";
    EXPECT_EQ(bubbleText(itemAt(2)), "a");
    // A new line must come with its own value. If only the text were replaced, the bubble would
    // still be worth 9.
    EXPECT_EQ(itemAt(1)->getExp(), 1) << "the old bubble's value went with its line";
}

// Checks bubbles at their largest resting size. Three stored taps build them at 1.3, and one real
// tap brings them to 1.4.
TEST_F(ItemTest, GrownBubblesStayInsideTheFieldClearOfTheButtonsAndTheAdViews) {
    startAfterTutorial();
    data().setFullNode({1, 2, 3, 4, 5});
    data().setEmptyNode({});
    for (int place = 1; place <= 5; ++place)
        data().tapCount[place] = 3;
    enterRoom();
    engine::Node* field = room()->getMainView()->findNode(room_config::kBubbleFieldPath);
    ASSERT_NE(field, nullptr);
    // Field and bubbles are both measured in world space, since they need not share a parent.
    const engine::Vec2 low = field->convertToWorldSpace({0, 0});
    const engine::Vec2 high =
        field->convertToWorldSpace({field->getContentSize().width, field->getContentSize().height});
    for (int place = 1; place <= 5; ++place) {
        Item* item = itemAt(place);
        ASSERT_NE(item, nullptr);
        tapItem(place); // the fourth tap: the largest a bubble grows before it flies
        ASSERT_FLOAT_EQ(item->getScale(), 1.4f);
        const engine::Size size = item->getContentSize();
        // Two opposite corners are enough, because the boxes stand upright; half a pixel is
        // allowed for rounding.
        const engine::Vec2 corners[] = {item->convertToWorldSpace({0, 0}),
                                        item->convertToWorldSpace({size.width, size.height})};
        for (const engine::Vec2& corner : corners) {
            EXPECT_GE(corner.x, low.x - 0.5f) << "place " << place;
            EXPECT_LE(corner.x, high.x + 0.5f) << "place " << place;
            EXPECT_GE(corner.y, low.y - 0.5f) << "place " << place;
            EXPECT_LE(corner.y, high.y + 0.5f) << "place " << place;
        }
    }
}

namespace {

/// A rectangle in world space.
struct WorldBox {
    // The lower left and upper right corners. The comparisons below need low to be no greater than
    // high on both axes.
    engine::Vec2 low;
    engine::Vec2 high;

    // Converts the node's own corners, so its scale and that of its parents are included. The
    // result is the true outline only for a node that is not rotated or mirrored.
    static WorldBox of(const engine::Node& node) {
        const engine::Size size = node.getContentSize();
        return {node.convertToWorldSpace({0, 0}), node.convertToWorldSpace({size.width, size.height})};
    }
    // The comparisons are strict, so boxes that merely share an edge do not meet: with 0 to 10
    // beside 10 to 20, the test 10 < 10 fails.
    bool meets(const WorldBox& other) const {
        return low.x < other.high.x && other.low.x < high.x && low.y < other.high.y && other.low.y < high.y;
    }
    /// Half a pixel of slack for the rounding of the layout.
    bool holds(const WorldBox& inner) const {
        return inner.low.x >= low.x - 0.5f && inner.high.x <= high.x + 0.5f && inner.low.y >= low.y - 0.5f &&
               inner.high.y <= high.y + 0.5f;
    }
};

// Stands in the same namespace as WorldBox so that GoogleTest's message stream can find it when a
// failure is printed.
std::ostream& operator<<(std::ostream& out, const WorldBox& box) {
    return out << "(" << box.low.x << ", " << box.low.y << ")-(" << box.high.x << ", " << box.high.y << ")";
}

/// Whether every letter of the bubble's text lies inside the text's area (measured in the text's own
/// space, so the bubble's bounce does not count).
bool lettersInsideTheirArea(Item* item) {
    auto* text = dynamic_cast<engine::Text*>(item->findNode("Item/Main/ItemText"));
    // A bubble without its text counts as a failure, not as a text that fits.
    if (!text) return false;
    const engine::Size area = text->getContentSize();
    for (const engine::TextGlyph* glyph : text->getGlyphs()) {
        const engine::Size size = glyph->getContentSize();
        for (engine::Vec2 corner : {engine::Vec2{0, 0}, engine::Vec2{size.width, size.height}}) {
            // The corner goes from the letter's space through world space into the text's space.
            // Whatever scales the whole bubble acts on both conversions and cancels out.
            const engine::Vec2 at = text->convertToNodeSpace(glyph->convertToWorldSpace(corner));
            if (at.x < -1 || at.y < -1 || at.x > area.width + 1 || at.y > area.height + 1) return false;
        }
    }
    return true;
}

/// Each bubble inside the field with its letters inside their area, and no two meeting.
void expectApartInsideTheField(const std::vector<Item*>& items, const WorldBox& field, const std::string& situation) {
    // The inner loop starts behind the outer one, so each pair is compared once: five bubbles make
    // ten pairs.
    for (std::size_t a = 0; a < items.size(); ++a) {
        const WorldBox box = WorldBox::of(*items[a]);
        const std::string where =
            situation + ", place " + std::to_string(items[a]->getId()) + " \"" + items[a]->getBoyaki() + "\"";
        EXPECT_TRUE(field.holds(box)) << where << ": " << box << " leaves the field " << field;
        EXPECT_TRUE(lettersInsideTheirArea(items[a])) << where << ": the text runs out of its area";
        for (std::size_t b = a + 1; b < items.size(); ++b)
            EXPECT_FALSE(box.meets(WorldBox::of(*items[b])))
                << where << ": " << box << " meets place " << items[b]->getId() << " " << WorldBox::of(*items[b]);
    }
}

} // namespace

// Goes through both languages, each flow and all of its lines in groups of five, and lets the five
// bubbles grow together. The first situation that fails ends the test.
TEST_F(ItemTest, EveryPersonalitysLinesInBothLanguagesGrowToTheFlightWithoutTwoBubblesMeeting) {
    struct Language {
        const char* name;
        std::vector<std::string> searchPaths;
    };
    // English looks in its own folder first and falls back to the Japanese one for files it does
    // not have there.
    for (const Language& language : {Language{"Japanese", {"res"}}, Language{"English", {"res_en", "res"}}}) {
        // The search paths decide which tables the two load calls find, so they must be set before
        // loading.
        engine::FileUtils::getInstance().setSearchPaths(language.searchPaths);
        data().items.clear();
        data().loadFlow(state_config::kFlowFile);
        data().loadItem(state_config::kItemFile);
        ASSERT_FALSE(data().flows.empty()) << language.name;
        for (const auto& [flowId, flow] : data().flows) {
            // This is a reference into the loaded table, and the loop around it walks the loaded
            // flows. Nothing in the body may therefore reload the tables or reset the game data.
            const std::vector<ItemPrototype>& lines = data().items[flow.getBoyaki()];
            ASSERT_FALSE(lines.empty()) << language.name << " flow " << flowId;
            // Every line, five at a time: the longest ones take part whatever their order in the table.
            for (std::size_t first = 0; first < lines.size(); first += room_config::kPlaceCount) {
                startAfterTutorial();
                data().setCurrentFlow(flowId);
                data().setFullNode({1, 2, 3, 4, 5});
                data().setEmptyNode({});
                // Taps, texts and values of the group before must go, or the new bubbles would
                // start already grown.
                data().tapCount.clear();
                data().boyakiWord.clear();
                data().boyakiExp.clear();
                for (int place = 1; place <= room_config::kPlaceCount; ++place) {
                    data().boyakiWord[place] =
                        lines[(first + static_cast<std::size_t>(place) - 1) % lines.size()].getBoyaki();
                    data().boyakiExp[place] = 0; // no level-up takes the room away meanwhile
                }
                enterRoom();
                engine::Node* fieldNode = node(room_config::kBubbleFieldPath);
                ASSERT_NE(fieldNode, nullptr);
                const WorldBox field = WorldBox::of(*fieldNode);
                std::vector<Item*> items;
                for (int place = 1; place <= room_config::kPlaceCount; ++place) {
                    ASSERT_NE(itemAt(place), nullptr) << place;
                    items.push_back(itemAt(place));
                }
                // Every bubble one tap further at a time, up to the tap that sends it off, checked before
                // any frame has moved it.
                for (int taps = 1; taps <= room_config::kTapsPerItem; ++taps) {
                    // All five bubbles are touched before the check, so they are compared at the
                    // same stage of growth, when they need the most room.
                    for (Item* item : items)
                        item->touch();
                    expectApartInsideTheField(items, field,
                                              std::string(language.name) + ", flow " + std::to_string(flowId) + ", " +
                                                  std::to_string(taps) + " taps");
                    // The helper only records failures and cannot end the test itself. Without
                    // this return one bad layout would be reported again for each later step.
                    if (HasFailure()) return;
                }
            }
        }
    }
}

// The time away fills the free places in one go. They are taken in the stored order 5, 1, 3, as
// the full list shows; a shuffle would have turned the three around and begun with 3.
TEST_F(ItemTest, ComingBackAfterTenMinutesWithThreeFreePlacesBuildsThree) {
    startAfterTutorial();
    data().setEmptyNode({5, 1, 3});
    data().setFullNode({2, 4});
    enterRoom();
    // The time away is the difference between this stored second and the clock, 600 s here, so
    // both have to be set before updateAllStatus.
    engine::KeyValueStore::getInstance().setIntegerForKey(state_config::kBackgroundTimeKey, kNow);
    engine::Clock::setFixedTime(kNow + 600);
    data().updateAllStatus();
    EXPECT_EQ(occupiedPlaces(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(data().getFullNode(), (std::vector<int>{2, 4, 5, 1, 3}));
    EXPECT_TRUE(data().getEmptyNode().empty());
    // Bubbles built for the time away do not raise the item count, unlike one that the running
    // room spawns.
    EXPECT_EQ(data().getItemCount(), 0);
}

TEST_F(ItemTest, InTutorialStep4OnlyPlace2ReactsAndItsFifthTapPostsTutorialItem) {
    data().setTutorialNum(4);
    data().setLaunchTime(kNow);
    enterRoom();
    ASSERT_EQ(occupiedPlaces().size(), 5u);
    tapItem(1);
    // The status is the number of accepted taps, so 0 together with no sound means that the tap
    // was refused outright.
    EXPECT_EQ(itemAt(1)->getStatus(), 0);
    EXPECT_EQ(effectsPlayed(kTapSound), 0);
    for (int tap = 0; tap < 5; ++tap)
        tapItem(2);
    EXPECT_EQ(harness->countPosted(event_names::kTutorialItem), 1u);
    // Five taps of 1 point each: neither the bubble's value nor the mood multiplier takes part in
    // the tutorial.
    EXPECT_EQ(data().getExp(), 5) << "the tutorial gives 1 per tap";
    EXPECT_EQ(pointLabels(room()->getItemLayer()), std::vector<std::string>(5, "+1P"));
}

// Runs in step 3, where all five places take taps. The event for a single bubble belongs to step 4
// and must not be posted here.
TEST_F(ItemTest, ClearingTheLastBubbleInTheTutorialPostsTutorialAllItemAndStartsAFever) {
    data().setTutorialNum(3);
    data().setLaunchTime(kNow);
    enterRoom();
    for (int place = 1; place <= 5; ++place)
        for (int tap = 0; tap < 5; ++tap)
            tapItem(place);
    EXPECT_EQ(harness->countPosted(event_names::kTutorialAllItem), 1u);
    EXPECT_EQ(harness->countPosted(event_names::kTutorialItem), 0u);
    // No bubbles are spawned during the tutorial; the fever that follows has to schedule the loop
    // itself.
    EXPECT_FALSE(room()->isScheduled("createItemLoop"));
    // Waits about 2.8 s for the fever to begin, the last tenth of it being a margin.
    advance(1.0f + 100.0f / 60 + 0.1f);
    EXPECT_GT(data().getFeverTime(), kNow);
    EXPECT_TRUE(room()->isScheduled("createItemLoop")) << "the tutorial fever starts the spawner";
}

TEST_F(ItemTest, SpaceOrReturnTapsTheNextBubbleThatTakesATap) {
    data().setTutorialNum(4);
    data().setLaunchTime(kNow);
    enterRoom();
    // Sends the same command event that the keys produce, so no keyboard input has to be
    // simulated.
    auto key = [] { engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kAdvance); };
    // Tutorial step 4: only the bubble of place 2 takes taps.
    for (int press = 0; press < 5; ++press)
        key();
    EXPECT_TRUE(itemAt(2)->isMoving());
    EXPECT_EQ(itemAt(1)->getStatus(), 0);
    EXPECT_EQ(harness->countPosted(event_names::kTutorialItem), 1u);

    // With the tutorial over, all resting bubbles take taps again. The key then picks place 1,
    // since the bubble of place 2 is already on its way.
    data().setTutorialNum(0);
    key();
    EXPECT_EQ(itemAt(1)->getStatus(), 1);
    // A key press counts as activity and sets the idle time back, as a tap does.
    EXPECT_EQ(room()->getIdleSeconds(), 0);

    // A room covered by another screen ignores the keys.
    engine::Director::getInstance().pushScene(engine::Scene::create());
    // Gives the pushed scene a frame to take over before the key is sent.
    harness->stepFrames(1);
    key();
    EXPECT_EQ(itemAt(1)->getStatus(), 1);
}

TEST_F(ItemTest, SpaceOrReturnTapLikeTheMouseSoAPopupOverTheRoomTakesTheTap) {
    data().setTutorialNum(0);
    data().setLaunchTime(kNow);
    enterRoom();
    auto key = [] { engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kAdvance); };
    ASSERT_NE(itemAt(1), nullptr);
    // The review request over the room: its shield takes the tap, the bubble below stays untouched.
    screenFlow().addReviewPopup(room());
    harness->stepFrames(2);
    key();
    EXPECT_EQ(itemAt(1)->getStatus(), 0);
    // The popup is not handed back to the test, so it is found by its type among the room's
    // children.
    engine::ModalLayer* review = nullptr;
    for (engine::Node* child : room()->getChildren())
        if (auto* layer = dynamic_cast<engine::ModalLayer*>(child)) review = layer;
    ASSERT_NE(review, nullptr);
    // Taken away before the next part, because its shield would also keep the key from the notice
    // and from the bubble.
    review->removeFromParent(true);

    // The second lap's notice reads the key as its own tap: the next page.
    auto* notice = SecondRoundLayer::create();
    ASSERT_NE(notice, nullptr);
    room()->addChild(notice);
    // The page is compared with its starting value, so the test does not depend on the number the
    // first page has.
    const int page = notice->getPage();
    key();
    EXPECT_EQ(notice->getPage(), page + 1);
    EXPECT_EQ(itemAt(1)->getStatus(), 0);
    notice->removeFromParent(true);

    // With nothing left over the room, the same key reaches the bubble. This shows that the
    // earlier presses were held back by the layers and not lost for another reason.
    key();
    EXPECT_EQ(itemAt(1)->getStatus(), 1);
}

TEST_F(ItemTest, PointLabelsShowTheTutorialPointsOrTheValueTimesTheMultiplier) {
    startAfterTutorial();
    enterRoom();
    struct Case {
        int step;
        int point;
        const char* shown;
    };
    // Outside the tutorial the given number is shown as it is. Steps 1 to 7 show 1 and steps 8 and
    // 12 show 50, whatever the number given: 3 still becomes "+50P".
    for (const Case& c :
         {Case{0, 24, "+24P"}, Case{1, 24, "+1P"}, Case{7, 24, "+1P"}, Case{8, 24, "+50P"}, Case{12, 3, "+50P"}}) {
        data().setTutorialNum(c.step);
        PointLabel* label = PointLabel::create();
        label->setPoint(c.point);
        auto* text = dynamic_cast<engine::Text*>(label->getChildren().front()->findNode("ExpLabel"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), c.shown) << "step " << c.step;
        // The bounds lie equally far from both sides of the 750 wide screen, so x stays between
        // 69.92 and 680.08.
        EXPECT_GE(label->getPositionX(), 69.92f);
        EXPECT_LE(label->getPositionX(), 750 - 69.92f);
        EXPECT_GE(label->getPositionY(), 300.0f);
        EXPECT_LE(label->getPositionY(), 1000.0f);
    }
}

TEST_F(ItemTest, PointLabelLayoutFollowsTheMoodAndRemovesItselfAfterOnePlay) {
    startAfterTutorial();
    enterRoom();
    // The layouts change at the same moods, 80 and 40, as the spawn intervals do; both sides of
    // each edge are tried.
    for (const auto& [mood, layout] : {std::pair{80, "node/ExpNode.csb"}, std::pair{79, "node/ExpNode2.csb"},
                                       std::pair{40, "node/ExpNode2.csb"}, std::pair{39, "node/ExpNode3.csb"}}) {
        // The mood is set before the label is created, because the layout is already loaded when
        // create returns.
        data().setMood(mood);
        PointLabel* label = PointLabel::create();
        EXPECT_EQ(label->getChildren().front()->getLayoutName(), layout) << mood;
    }
    // The label takes itself out of the layer when its animation ends. This reference keeps it
    // alive so that its parent can still be asked for afterwards.
    engine::RefPtr<PointLabel> label(PointLabel::create());
    room()->getItemLayer()->addChild(label.get(), 300);
    advance(0.8f);
    EXPECT_NE(label->getParent(), nullptr) << "removed before its animation ended";
    advance(0.2f);
    EXPECT_EQ(label->getParent(), nullptr) << "not removed after one play";
}
