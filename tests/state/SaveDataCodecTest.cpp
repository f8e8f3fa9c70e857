// The stored format alone, without a store or a DataManager: every member of
// the saved state is written and read back, and a damaged member is damage of
// that member alone.

#include <gtest/gtest.h>

#include <set>

#include "game/state/SaveDataCodec.h"

namespace {

/// A state with no member at its new game value.
SavedState playedState() {
    // Every value here has to differ from the one a new SavedState holds. A member that encode()
    // or decode() passed over would then come back with its new game value and fail the
    // comparison, so a member added to SavedState needs a value here too.
    SavedState state;
    state.currentFlow = 7;
    state.nextFlow = 8;
    // The codec carries numbers as they are, even a negative Exp; limits are applied when a
    // DataManager is built.
    state.exp = -12;
    state.lapCount = 3;
    state.feverCnt = 0;
    state.mood = 41;
    state.bgmVol = false;
    state.inStory = true;
    state.talkRecoveryTime = 2'000'000'000;
    state.movieCount = 1;
    state.firstLaunch = false;
    state.doneChara = {3, 1};
    state.doneStill = {2};
    state.emptyNode = {5};
    state.fullNode = {1, 2, 3, 4};
    state.doneStory = {"data/story/story_10.csv", "ねむい\"/"};
    state.reviewPoint = {"Login7"};
    // An empty key with an empty list is an entry like the others and must survive the round trip.
    state.selectHistory = {{"data/story/story_2.csv", {4, 6}}, {"", {}}};
    state.specialVoiceHistory = {{10, "v10.mp3"}, {2, "v2.mp3"}};
    state.specialSceneHistory = {{-1, "scene"}};
    state.tapCount = {{1, 4}, {5, 0}};
    state.boyakiExp = {{2, 3}};
    state.boyakiWord = {{2, "back\\slash"}};
    return state;
}

} // namespace

TEST(SaveDataCodecTest, EveryMemberIsWrittenAndReadBackBesideUnknownOnes) {
    // encode() writes into an object that may already hold members: it replaces those it knows,
    // here Exp, and leaves the rest, here Zeta.
    picojson::object object{{"Zeta", picojson::value("kept")}, {"Exp", picojson::value("replaced")}};
    SaveDataCodec::encode(playedState(), object);
    EXPECT_EQ(object.at("Zeta").get<std::string>(), "kept");

    std::string problem;
    const std::optional<picojson::object> stored = SaveDataCodec::parse(SaveDataCodec::text(object), problem);
    ASSERT_TRUE(stored) << problem;
    SavedState read;
    // decode() returns the names of the damaged members, so an empty result means that nothing was
    // refused.
    EXPECT_TRUE(SaveDataCodec::decode(*stored, read).empty());
    EXPECT_EQ(read, playedState());
    EXPECT_EQ(SaveDataCodec::text(*stored), SaveDataCodec::text(object));
}

TEST(SaveDataCodecTest, AMemberOfTheWrongTypeIsDamageOfThatMemberAloneAndKeepsItsValue) {
    picojson::object written;
    SaveDataCodec::encode(SavedState{}, written);
    picojson::object played;
    SaveDataCodec::encode(playedState(), played);
    // Null is the wrong type for every member: numbers, switches and collection texts alike.
    for (const auto& [name, value] : written) {
        SCOPED_TRACE(name);
        picojson::object damaged = written;
        damaged[name] = picojson::value();
        // The state starts with played values while the text holds new game values, so each member
        // shows afterwards whether it was read or left alone.
        SavedState state = playedState();
        EXPECT_EQ(SaveDataCodec::decode(damaged, state), std::vector<std::string>{name});
        // Every other member reads as written, the damaged one keeps the value it had.
        SavedState expected;
        // decode() leaves absent members as they are and does not call them damage. Reading a
        // single played member onto a new state therefore builds the expected mix.
        EXPECT_TRUE(SaveDataCodec::decode(picojson::object{{name, played.at(name)}}, expected).empty());
        EXPECT_EQ(state, expected);
    }
}

TEST(SaveDataCodecTest, ACollectionKeepsTheElementsOfItsKindAndTextThatIsNotJsonReadsEmpty) {
    struct Case {
        const char* member;
        const char* text;
    };
    // Elements of the wrong kind are dropped and the others stay: [1,"x",2.5] reads as 1 and 2,
    // with the fraction cut off. In SelectHistory the entry b goes as a whole, because 4 is not a
    // list, while a loses only its null. The last two texts hold no list at all, and they empty
    // the member instead of leaving its old value.
    const Case cases[] = {
        {"DoneChara", "[1,\"x\",2.5]"},
        {"DoneStory", "[\"a\",3]"},
        {"SelectHistory", "{\"a\":[1,null],\"b\":4}"},
        {"TapCount", "{\"1\":2,\"2\":\"3\"}"},
        {"BoyakiWord", "{\"1\":\"w\",\"2\":2}"},
        {"FullNode", "not json"},
        {"ReviewPoint", "{}"},
    };
    SavedState expected = playedState();
    expected.doneChara = {1, 2};
    expected.doneStory = {"a"};
    expected.selectHistory = {{"a", {1}}};
    expected.tapCount = {{1, 2}};
    expected.boyakiWord = {{1, "w"}};
    expected.fullNode = {};
    expected.reviewPoint = {};
    picojson::object object;
    std::vector<std::string> members;
    for (const Case& test : cases) {
        object[test.member] = picojson::value(test.text);
        members.emplace_back(test.member);
    }
    SavedState state = playedState();
    const std::vector<std::string> damaged = SaveDataCodec::decode(object, state);
    // The names are compared as sets because decode() reports them in an order of its own, not in
    // that of the table.
    EXPECT_EQ(std::set<std::string>(damaged.begin(), damaged.end()),
              std::set<std::string>(members.begin(), members.end()));
    EXPECT_EQ(state, expected);
}

TEST(SaveDataCodecTest, OnlyAJsonObjectIsASavedState) {
    // Anything but white space after a complete object is refused, so "{} {}" fails just as an
    // object cut short does.
    for (const char* text : {"", "[]", "\"{}\"", "{\"Exp\":1", "{} {}", "null"}) {
        std::string problem;
        EXPECT_FALSE(SaveDataCodec::parse(text, problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
    std::string problem;
    EXPECT_TRUE(SaveDataCodec::parse(" {} ", problem));
}

TEST(SaveDataCodecTest, SwitchesSkipMembersThatAreNotBooleans) {
    std::map<std::string, bool> switches{{"Bgm", true}, {"Se", true}, {"Voice", false}};
    // Bad members do not fail the call: Se and Voice keep their values because 1 and "on" are not
    // booleans, while Bgm is overwritten and New is added. Only text that is not an object returns
    // false.
    EXPECT_TRUE(SaveDataCodec::decodeSwitches(R"({"Bgm":false,"Se":1,"Voice":"on","New":true})", switches));
    EXPECT_EQ(switches, (std::map<std::string, bool>{{"Bgm", false}, {"New", true}, {"Se", true}, {"Voice", false}}));
    EXPECT_FALSE(SaveDataCodec::decodeSwitches("[true]", switches));
    EXPECT_EQ(switches.size(), 4u);
    EXPECT_EQ(SaveDataCodec::switchesText(switches), R"({"Bgm":false,"New":true,"Se":true,"Voice":false})");
}
