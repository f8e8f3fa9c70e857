// The saved state: defaults, the "SaveData" text, construction rules,
// damaged data and the stored switches.

#include <functional>
#include <limits>

#include "engine/base/Clock.h"
#include "engine/platform/KeyValueStore.h"
#include "tests/state/StateTestFixture.h"

namespace {

// Tests plant raw values in this store and then call rebuild(), because the saved state is read
// while a DataManager is being built. A value planted after that has no effect on the manager
// already there.
engine::KeyValueStore& kv() { return engine::KeyValueStore::getInstance(); }

// The places are numbered from 1 to 5, and the empty and the full list together must name each of
// them exactly once.
const std::vector<int> kAllPlaces{1, 2, 3, 4, 5};
const std::vector<std::string> kDefaultReviewPoints{"FirstTalk", "Login3", "Login7"};
const std::vector<std::string> kDefaultDoneStory{"data/special/event_azatoi1.csv"};

} // namespace

using SaveDataTest = StateTest;

TEST_F(SaveDataTest, AFreshInstallStartsTheTutorialWithDefaults) {
    DataManager& data = DataManager::getInstance();
    EXPECT_EQ(data.getTutorialNum(), 1);
    EXPECT_EQ(data.getFullNode(), kAllPlaces);
    EXPECT_TRUE(data.getEmptyNode().empty());
    EXPECT_EQ(data.getExp(), 0);
    EXPECT_EQ(data.getMood(), 100);
    EXPECT_EQ(data.getMovieCount(), 8);
    EXPECT_EQ(data.getFeverCnt(), 2);
    EXPECT_EQ(data.getLapCount(), 1);
    EXPECT_EQ(data.getCurrentFlow(), 0);
    EXPECT_EQ(data.getNextFlow(), 0);
    EXPECT_TRUE(data.getBgmVol());
    EXPECT_TRUE(data.getFirstLaunch());
    EXPECT_FALSE(data.getInStory());
    EXPECT_EQ(data.getTalkRecoveryTime(), kNow);
    EXPECT_EQ(data.getFeverTime(), kNow);
    EXPECT_EQ(data.getLaunchTime(), kNow);
    EXPECT_EQ(data.getTalkCount(), 4);
    EXPECT_EQ(data.getReviewPoint(), kDefaultReviewPoints);
    EXPECT_EQ(data.doneStory, kDefaultDoneStory);
    for (const char* channel : {"Bgm", "Se", "Voice"})
        EXPECT_TRUE(data.getSoundConfig(channel)) << channel;
    for (const char* kind : {"Talk", "Movie"})
        EXPECT_TRUE(data.getPushConfig(kind)) << kind;
    // Asking for a name that is not configured answers false and also leaves an entry for it in
    // the map, as the count below shows. Such a name would then be part of the map from there on.
    EXPECT_FALSE(data.getSoundConfig("Fever"));
    EXPECT_EQ(data.soundConfig.count("Fever"), 1u);
}

TEST_F(SaveDataTest, TheSavedTextIsCompactSortedAndKeepsUnknownMembers) {
    // Zeta is a member the manager has no field for. It has to travel through loading and saving
    // untouched.
    kv().setStringForKey("SaveData", R"({"Zeta":{"a":[1]}})");
    // The launch time has a key of its own outside the SaveData text. A stored one is kept, where
    // a fresh install takes the current time.
    kv().setIntegerForKey("LaunchTime", kNow - 100);
    DataManager& data = rebuild();
    EXPECT_EQ(data.getLaunchTime(), kNow - 100);
    data.setExp(1234);
    data.setMood(77);
    data.setCurrentFlow(2);
    data.setNextFlow(1);
    data.setLapCount(2);
    data.setFeverCnt(1);
    data.setMovieCount(5);
    data.setBgmVol(false);
    data.setInStory(true);
    data.setFirstLaunch(false);
    data.setTalkRecoveryTime(kNow + 60);
    data.setReviewPoint({"Login3"});
    data.setEmptyNode({2, 4});
    data.setFullNode({1, 3, 5});
    data.doneChara = {1, 2};
    data.doneStory.push_back("story_00.csv");
    data.selectHistory["data/story/story_00.csv"] = {3, 7};
    data.specialVoiceHistory = {{10, "v10.mp3"}, {2, "v2.mp3"}};
    data.tapCount[1] = 2;
    data.boyakiExp[1] = 3;
    data.boyakiWord[1] = "ねむい\"ね";
    data.writeSaveData();

    // Collections are stored as strings that hold JSON text, so their quotes are escaped once more
    // by the outer object. A slash becomes \/ in the inner text, and the outer text escapes both
    // of those characters again, which gives \\\/ here. Members are sorted by name, and keys are
    // sorted as text, so "10" comes before "2" although the map holds 2 first.
    const char* expected =
        R"({"BgmVol":false,"BoyakiExp":"{\"1\":3}","BoyakiWord":"{\"1\":\"ねむい\\\"ね\"}","CurrentFlow":2,)"
        R"("DoneChara":"[1,2]","DoneStill":"[]",)"
        R"("DoneStory":"[\"data\\\/special\\\/event_azatoi1.csv\",\"story_00.csv\"]","EmptyNode":"[2,4]",)"
        R"("Exp":1234,"FeverCnt":1,"FirstLaunch":false,"FullNode":"[1,3,5]","InStory":true,"Lap":2,"Mood":77,)"
        R"("MovieCount":5,"NextFlow":1,"ReviewPoint":"[\"Login3\"]",)"
        R"("SelectHistory":"{\"data\\\/story\\\/story_00.csv\":[3,7]}","SpecialSceneHistory":"{}",)"
        R"("SpecialVoiceHistory":"{\"10\":\"v10.mp3\",\"2\":\"v2.mp3\"}","TalkRecoveryTime":1700000060,)"
        R"("TapCount":"{\"1\":2}","Zeta":{"a":[1]}})";
    EXPECT_EQ(kv().getStringForKey("SaveData"), expected);

    // Read back after the tutorial: everything returns, the unknown member too.
    const auto selectHistory = data.selectHistory;
    const auto specialVoiceHistory = data.specialVoiceHistory;
    const auto boyakiWord = data.boyakiWord;
    // During the tutorial construction fills all five places, which would overwrite the lists 2, 4
    // and 1, 3, 5. With step 0 they are kept, since together they name each place once. The other
    // values pass the range rules as well: Exp 1234 lies above the start of flow 2's bar at 300,
    // and going past the goal of 1000 is not cut.
    kv().setIntegerForKey("Tutorial", 0);
    DataManager& loaded = rebuild();
    EXPECT_EQ(loaded.getExp(), 1234);
    EXPECT_EQ(loaded.getMood(), 77);
    EXPECT_EQ(loaded.getCurrentFlow(), 2);
    EXPECT_EQ(loaded.getNextFlow(), 1);
    EXPECT_EQ(loaded.getLapCount(), 2);
    EXPECT_EQ(loaded.getFeverCnt(), 1);
    EXPECT_EQ(loaded.getMovieCount(), 5);
    EXPECT_FALSE(loaded.getBgmVol());
    EXPECT_TRUE(loaded.getInStory());
    EXPECT_FALSE(loaded.getFirstLaunch());
    EXPECT_EQ(loaded.getTalkRecoveryTime(), kNow + 60);
    EXPECT_EQ(loaded.getReviewPoint(), (std::vector<std::string>{"Login3"}));
    EXPECT_EQ(loaded.getEmptyNode(), (std::vector<int>{2, 4}));
    EXPECT_EQ(loaded.getFullNode(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(loaded.doneChara, (std::vector<int>{1, 2}));
    EXPECT_EQ(loaded.doneStory, (std::vector<std::string>{"data/special/event_azatoi1.csv", "story_00.csv"}));
    EXPECT_EQ(loaded.selectHistory, selectHistory);
    EXPECT_EQ(loaded.specialVoiceHistory, specialVoiceHistory);
    EXPECT_EQ(loaded.tapCount, (std::map<int, int>{{1, 2}}));
    EXPECT_EQ(loaded.boyakiExp, (std::map<int, int>{{1, 3}}));
    EXPECT_EQ(loaded.boyakiWord, boyakiWord);
    EXPECT_EQ(loaded.getTutorialNum(), 0);
    // Saving a loaded state must give the same bytes again, so loading neither drops nor reorders
    // anything.
    loaded.writeSaveData();
    EXPECT_EQ(kv().getStringForKey("SaveData"), expected);
}

TEST_F(SaveDataTest, ConstructionRepairsPlacesTutorialAndRecoveryTime) {
    struct Case {
        const char* saved;
        int tutorial;
        std::vector<int> empty;
        std::vector<int> full;
        int tutorialNum;
        int recoveryTime;
    };
    // Each row gives the saved text and the tutorial step, then the expected empty places, full
    // places, step and recovery time. A row without places also ends with all five empty, because
    // two missing lists do not add up to five. A row without a recovery time gets the current
    // time. The clock guard includes its limits: 9000 s ahead or behind is kept, while 9001 s
    // behind is reset.
    const Case cases[] = {
        // After the tutorial, places that do not add up to five are reset.
        {R"({"EmptyNode":"[1,2]","FullNode":"[3,4]"})", 0, kAllPlaces, {}, 0, kNow},
        {R"({"EmptyNode":"[1,2]","FullNode":"[3,4,5]"})", 0, {1, 2}, {3, 4, 5}, 0, kNow},
        // During the tutorial every place holds an item.
        {R"({"EmptyNode":"[1,2]","FullNode":"[3,4,5]"})", 5, {}, kAllPlaces, 5, kNow},
        // A place outside 1..5, or one listed twice, resets the places too.
        {R"({"EmptyNode":"[1,2]","FullNode":"[3,4,99]"})", 0, kAllPlaces, {}, 0, kNow},
        {R"({"EmptyNode":"[1,1]","FullNode":"[3,4,5]"})", 0, kAllPlaces, {}, 0, kNow},
        // A step past the last one ends the tutorial, and so does a negative one.
        {"{}", 20, kAllPlaces, {}, 0, kNow},
        {"{}", -3, kAllPlaces, {}, 0, kNow},
        {"{}", std::numeric_limits<int>::min(), kAllPlaces, {}, 0, kNow},
        // The clock guard: more than 9000 s ahead or behind is reset to now.
        {R"({"TalkRecoveryTime":1700010800})", 0, kAllPlaces, {}, 0, kNow},
        {R"({"TalkRecoveryTime":1700009000})", 0, kAllPlaces, {}, 0, kNow + 9000},
        {R"({"TalkRecoveryTime":1699990999})", 0, kAllPlaces, {}, 0, kNow},
        {R"({"TalkRecoveryTime":1699991000})", 0, kAllPlaces, {}, 0, kNow - 9000},
    };
    for (const Case& test : cases) {
        kv().setStringForKey("SaveData", test.saved);
        kv().setIntegerForKey("Tutorial", test.tutorial);
        DataManager& data = rebuild();
        EXPECT_EQ(data.getEmptyNode(), test.empty) << test.saved << " tutorial " << test.tutorial;
        EXPECT_EQ(data.getFullNode(), test.full) << test.saved << " tutorial " << test.tutorial;
        EXPECT_EQ(data.getTutorialNum(), test.tutorialNum) << test.saved;
        EXPECT_EQ(data.getTalkRecoveryTime(), test.recoveryTime) << test.saved;
        EXPECT_EQ(data.doneStory, kDefaultDoneStory);
    }
}

TEST_F(SaveDataTest, OutOfRangeNumbersReadAsTheNearestMeaningfulOnes) {
    // The fixture's flows are 0, 1 and 2 (goals 100, 300, 1000; flow 2 follows
    // flow 1) and its bubbles carry 0 to 3 experience.
    struct Case {
        const char* saved;
        // Each row brings its own reader, so that one loop can check different members of the
        // manager.
        std::function<int(DataManager&)> read;
        int expected;
        const char* logged;
    };
    const auto exp = [](DataManager& data) { return data.getExp(); };
    const auto nextFlow = [](DataManager& data) { return data.getNextFlow(); };
    // The reader uses at(), which throws on a missing key, so a row passes only if the entry was
    // kept with a changed value and not dropped.
    const auto taps = [](int place) { return [place](DataManager& data) { return data.tapCount.at(place); }; };
    // Exp has a lower limit that depends on the flow: in flow 2 the bar starts at flow 1's goal,
    // so 5 becomes 300. NextFlow is cut to the last flow of the table, Lap to 1 and 100000, Mood
    // to 0 and 100. A count of taps ends at 4, and the experience of a bubble at the 3 that the
    // fixture's bubbles reach.
    const Case cases[] = {
        {R"({"Exp":-2147483648})", exp, 0, "Exp -2147483648 -> 0"},
        {R"({"CurrentFlow":2,"Exp":5})", exp, 300, "Exp 5 -> 300"},
        {R"({"CurrentFlow":-5})", [](DataManager& data) { return data.getCurrentFlow(); }, 0, "CurrentFlow -5 -> 0"},
        {R"({"NextFlow":-1})", nextFlow, 0, "NextFlow -1 -> 0"},
        {R"({"NextFlow":99})", nextFlow, 2, "NextFlow 99 -> 2"},
        {R"({"NextFlow":2147483647})", nextFlow, 2, "NextFlow 2147483647 -> 2"},
        {R"({"Lap":2147483647})", [](DataManager& data) { return data.getLapCount(); }, 100000, "Lap"},
        {R"({"Lap":-4})", [](DataManager& data) { return data.getLapCount(); }, 1, "Lap -4 -> 1"},
        {R"({"Mood":-2147483648})", [](DataManager& data) { return data.getMood(); }, 0, "Mood"},
        {R"({"Mood":101})", [](DataManager& data) { return data.getMood(); }, 100, "Mood 101 -> 100"},
        {R"({"FeverCnt":-7})", [](DataManager& data) { return data.getFeverCnt(); }, 0, "FeverCnt -7 -> 0"},
        {R"({"MovieCount":99})", [](DataManager& data) { return data.getMovieCount(); }, 8, "MovieCount 99 -> 8"},
        {R"({"TapCount":"{\"1\":10000}"})", taps(1), 4, "TapCount[1] 10000 -> 4"},
        {R"({"TapCount":"{\"3\":-1}"})", taps(3), 0, "TapCount[3] -1 -> 0"},
        {R"({"BoyakiExp":"{\"2\":2147483647}"})", [](DataManager& data) { return data.boyakiExp.at(2); }, 3,
         "BoyakiExp[2] 2147483647 -> 3"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.saved);
        // Backup keys are named after the clock's second. Moving the clock gives each case a key
        // of its own.
        engine::Clock::advance(10);
        kv().setStringForKey("SaveData", test.saved);
        kv().setIntegerForKey("Tutorial", 0);
        testing_support::LogCapture log;
        DataManager& data = rebuild();
        EXPECT_EQ(test.read(data), test.expected);
        // One line is expected for each load, so the correction named in the row is the only one
        // made and nothing else was reported.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("out of range")) << log.lines().front();
        EXPECT_TRUE(log.contains(test.logged)) << log.lines().front();
        // The edited text is kept, like any other damage, before the next save replaces it.
        EXPECT_EQ(kv().getStringForKey(kv().getStringForKey("SaveDataBackupLatest")), test.saved);
    }
}

TEST_F(SaveDataTest, DamagedSaveDataIsKeptAsideBeforeANewGame) {
    // The four texts are a cut off object, an array, a string, and an object followed by more
    // text. The last one is refused as a whole, so its Exp of 1 is not used.
    for (const char* damaged : {"{\"Exp\":12", "[1,2]", "\"text\"", "{\"Exp\":1} trailing"}) {
        SCOPED_TRACE(damaged);
        // The clock has to move before backupKey is built, because the manager names the backup
        // after the time at which it loads.
        engine::Clock::advance(10);
        const std::string backupKey = "SaveDataBackup" + std::to_string(engine::Clock::now());
        kv().setStringForKey("SaveData", damaged);
        kv().setIntegerForKey("Tutorial", 0);
        {
            testing_support::LogCapture log;
            DataManager& data = rebuild();
            EXPECT_EQ(data.getExp(), 0);
            EXPECT_EQ(data.getMood(), 100);
            EXPECT_EQ(data.getEmptyNode(), kAllPlaces);
            // Nothing of the unreadable text may stay behind as an unknown member, or the next
            // save would write it out again.
            EXPECT_TRUE(data.saveData.empty());
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains("kept under " + backupKey));
            EXPECT_TRUE(log.contains("new game"));
        }
        EXPECT_EQ(kv().getStringForKey(backupKey), damaged);
        EXPECT_EQ(kv().getStringForKey("SaveDataBackupLatest"), backupKey);

        // The same damage found again is not kept twice.
        engine::Clock::advance(10);
        rebuild();
        EXPECT_FALSE(kv().hasKey("SaveDataBackup" + std::to_string(engine::Clock::now())));
        EXPECT_EQ(kv().getStringForKey("SaveDataBackupLatest"), backupKey);
    }
}

TEST_F(SaveDataTest, AMemberOfTheWrongTypeTakesItsDefaultAlone) {
    // The damage comes in different forms: a number for a switch, text for a number, text that is
    // not JSON, a list with one bad element, and a real array where the text of one is expected.
    // Mood, CurrentFlow and TapCount are sound and must not suffer from the others.
    const char* saved = R"({"BgmVol":1,"CurrentFlow":2,"DoneChara":"not json","DoneStill":"[4,\"x\",5]",)"
                        R"("Exp":"12","Lap":3.9,"Mood":55,"ReviewPoint":["a"],"TapCount":"{\"1\":2}"})";
    kv().setStringForKey("SaveData", saved);
    kv().setIntegerForKey("Tutorial", 0);
    testing_support::LogCapture log;
    DataManager& data = rebuild();
    EXPECT_TRUE(data.getBgmVol());
    EXPECT_EQ(data.getCurrentFlow(), 2);
    EXPECT_TRUE(data.doneChara.empty());
    EXPECT_EQ(data.doneStill, (std::vector<int>{4, 5}));
    // The default 0 lies below flow 2's bar, which starts at flow 1's goal.
    EXPECT_EQ(data.getExp(), 300);
    // A fraction is cut off, so 3.9 reads as 3. It does not count as damage, and Lap is missing
    // from the names logged below.
    EXPECT_EQ(data.getLapCount(), 3);
    EXPECT_EQ(data.getMood(), 55);
    EXPECT_EQ(data.getReviewPoint(), kDefaultReviewPoints);
    EXPECT_EQ(data.tapCount, (std::map<int, int>{{1, 2}}));

    ASSERT_EQ(log.lines().size(), 1u);
    // The names come in the order in which the members are checked, which is not alphabetical.
    // Damage and range corrections share the one log line, and the range rules run after the
    // defaults: the 0 that replaced the bad Exp is what gets raised to 300.
    EXPECT_TRUE(log.contains("(Exp, BgmVol, DoneChara, DoneStill, ReviewPoint)"));
    EXPECT_TRUE(log.contains("(Exp 0 -> 300)"));
    const std::string backupKey = kv().getStringForKey("SaveDataBackupLatest");
    EXPECT_EQ(kv().getStringForKey(backupKey), saved);
}

TEST_F(SaveDataTest, CollectionConvertersRoundTripAndRejectBadText) {
    EXPECT_EQ(DataManager::arrayToJson({3, -1}), "[3,-1]");
    // Fractions are cut toward zero, so -2.7 gives -2 and not -3.
    EXPECT_EQ(DataManager::jsonToArray("[1.9,-2.7]"), (std::vector<int>{1, -2}));
    EXPECT_EQ(DataManager::vectStrToJson({"a", "b"}), R"(["a","b"])");
    EXPECT_EQ(DataManager::jsonToVectStr(R"(["a","b"])"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(DataManager::objectToJson({{"x", {1}}, {"a", {}}}), R"({"a":[],"x":[1]})");
    EXPECT_EQ(DataManager::jsonToObject(R"({"x":[1,2]})"), (std::map<std::string, std::vector<int>>{{"x", {1, 2}}}));
    // Number keys become text and are sorted as text: "11" comes before "2" here, while the map
    // read back below has 2 first.
    EXPECT_EQ(DataManager::objectStrToJson({{11, "b"}, {2, "a"}}), R"({"11":"b","2":"a"})");
    EXPECT_EQ(DataManager::jsonToStrObject(R"({"11":"b","2":"a"})"), (std::map<int, std::string>{{2, "a"}, {11, "b"}}));
    EXPECT_EQ(DataManager::intintToJson({{-1, 4}}), R"({"-1":4})");
    EXPECT_EQ(DataManager::jsonToIntint(R"({"-1":4})"), (std::map<int, int>{{-1, 4}}));
    // Empty is the only answer to bad text, with no error to catch. "{}" is of the wrong kind for
    // a list but a valid empty map, and ["x"] is a list whose only element is dropped.
    for (const char* bad : {"", "[1,", "{}", "[\"x\"]", "null"}) {
        EXPECT_TRUE(DataManager::jsonToArray(bad).empty()) << bad;
        EXPECT_TRUE(DataManager::jsonToIntint(bad).empty()) << bad;
    }
}

TEST_F(SaveDataTest, CollectionTextsKeepTheBytesOfPicojsonsEncoding) {
    // The sample puts together what an encoder has to treat specially: slash, quote, backslash,
    // control characters down to \x01, the \x7f character, and multi-byte text.
    const std::string awkward = std::string("a/b\"c\\d\x01\x1f\x7f\n\t") + "ねむい";
    const auto picojsonText = [](picojson::value value) { return value.serialize(); };
    picojson::array words{picojson::value(awkward), picojson::value(""), picojson::value("x/y")};
    EXPECT_EQ(DataManager::vectStrToJson({awkward, "", "x/y"}), picojsonText(picojson::value(words)));
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so
    // putting a minus before it would not give an int constant.
    picojson::array numbers{picojson::value(std::int64_t{-2147483647 - 1}), picojson::value(std::int64_t{0}),
                            picojson::value(std::int64_t{2147483647})};
    EXPECT_EQ(DataManager::arrayToJson({-2147483647 - 1, 0, 2147483647}), picojsonText(picojson::value(numbers)));
    picojson::object lists{{awkward, picojson::value(numbers)}, {"", picojson::value(picojson::array{})}};
    EXPECT_EQ(DataManager::objectToJson({{awkward, {-2147483647 - 1, 0, 2147483647}}, {"", {}}}),
              picojsonText(picojson::value(lists)));
    // The keys are chosen so that the order by number and the order by text differ: -10, -2, 0, 3,
    // 21, 100 has to come out as -10, -2, 0, 100, 21, 3. The picojson object used for comparison
    // sorts its string keys the same way.
    const std::map<int, std::string> texts{{-10, awkward}, {-2, "b"}, {0, ""}, {3, "c"}, {21, "d"}, {100, "e"}};
    picojson::object textMembers;
    for (const auto& [key, text] : texts)
        textMembers.emplace(std::to_string(key), picojson::value(text));
    EXPECT_EQ(DataManager::objectStrToJson(texts), picojsonText(picojson::value(textMembers)));
    const std::map<int, int> counts{{-10, -1}, {-2, 2}, {0, 0}, {3, 30}, {21, 2147483647}, {100, -2147483647 - 1}};
    picojson::object countMembers;
    for (const auto& [key, count] : counts)
        countMembers.emplace(std::to_string(key), picojson::value(static_cast<std::int64_t>(count)));
    EXPECT_EQ(DataManager::intintToJson(counts), picojsonText(picojson::value(countMembers)));
}

TEST_F(SaveDataTest, TheSaveDataTextKeepsTheBytesOfPicojsonsEncoding) {
    // The unknown member Deep nests a fraction, null, a boolean, an escaped control character and
    // a very small number. All of these must come out as picojson writes them, although the
    // manager does not use them.
    kv().setStringForKey("SaveData", R"({"Deep":{"b":[1.5,null,true,"\u0001\/"],"a":-3e-9},"Other":"x"})");
    DataManager& data = rebuild();
    data.boyakiWord[12] = "\"quoted\" / back\\slash";
    // These paths are strings already, so story_10 sorts before story_2 in the map and in the
    // text. The number keys 9 and 10 below change places when they become text.
    data.selectHistory["data/story/story_10.csv"] = {1, 2};
    data.selectHistory["data/story/story_2.csv"] = {3};
    data.specialSceneHistory = {{10, "event_chara10.csv"}, {9, "event_chara9.csv"}};
    // The two ways of getting the saved state must agree byte for byte: the text built directly
    // and the picojson object serialized afterwards.
    EXPECT_EQ(data.getSaveDataText(), data.getSaveData().serialize());
}

TEST_F(SaveDataTest, SwitchesAreStoredAtOnceAndRestoredWithASavedState) {
    DataManager& data = DataManager::getInstance();
    std::vector<bool> bgmCalls;
    // The listener hears of the Bgm switch alone. Turning off Se and a push switch afterwards adds
    // no call.
    data.setBgmSwitchListener([&](bool on) { bgmCalls.push_back(on); });
    data.setSoundConfig("Bgm", false);
    data.setSoundConfig("Se", false);
    data.setPushConfig("Movie", false);
    EXPECT_EQ(bgmCalls, (std::vector<bool>{false}));
    // There was no writeSaveData() before this: each switch call stores its whole map under its
    // own key, including names that did not change, such as Voice.
    EXPECT_EQ(kv().getStringForKey("SoundConfig"), R"({"Bgm":false,"Se":false,"Voice":true})");
    EXPECT_EQ(kv().getStringForKey("PushConfig"), R"({"Movie":false,"Talk":true})");

    // Without a saved state the stored switches are not read.
    EXPECT_TRUE(rebuild().getSoundConfig("Bgm"));

    // An empty object is enough to count as a saved state, and only then are the stored switches
    // read.
    kv().setStringForKey("SaveData", "{}");
    DataManager& restored = rebuild();
    EXPECT_FALSE(restored.getSoundConfig("Bgm"));
    EXPECT_FALSE(restored.getSoundConfig("Se"));
    EXPECT_TRUE(restored.getSoundConfig("Voice"));
    EXPECT_FALSE(restored.getPushConfig("Movie"));
    EXPECT_TRUE(restored.getPushConfig("Talk"));

    // Switch text that cannot be read leaves the defaults, so Bgm is on again although it had been
    // stored as off.
    kv().setStringForKey("SoundConfig", "{broken");
    EXPECT_TRUE(rebuild().getSoundConfig("Bgm"));
}

TEST_F(SaveDataTest, TheRewardedVideoFlagIsStored) {
    DataManager& data = DataManager::getInstance();
    EXPECT_FALSE(data.needShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene());
    data.setNeedShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene(true);
    // The flag has its own key and is written by the setter itself. It survives the rebuild below
    // although no SaveData was ever written.
    EXPECT_TRUE(kv().getBoolForKey("NeedShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene"));
    EXPECT_TRUE(rebuild().needShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene());
}

TEST_F(SaveDataTest, UnreadableNumbersAndDeepNestingAreDamageOfTheirMemberAlone) {
    // A parser that calls itself for every level would run out of stack at this depth, which would
    // end the whole test program instead of failing one check. The depth has to be refused while
    // reading.
    const std::string deepArrays(2'000'000, '[');
    std::string deepObjects;
    for (int level = 0; level < 400'000; ++level)
        deepObjects += R"({\"a\":)";
    struct Case {
        std::string saved;
        std::string damaged;
        std::vector<int> doneChara;
    };
    // 1e999 is too large for a double, so it counts as unreadable. As the value of Exp it costs
    // that member alone; inside DoneChara it costs only the one element, and the 3 stays. Mood 55
    // stands after the damage in each row and shows that reading went on.
    const Case cases[] = {
        {R"({"Exp":1e999,"Mood":55})", "(Exp)", {}},
        {R"({"Exp":-1e999,"Mood":55})", "(Exp)", {}},
        {R"({"DoneChara":"[1e999,3]","Mood":55})", "(DoneChara)", {3}},
        {R"({"DoneChara":")" + deepArrays + R"(","Mood":55})", "(DoneChara)", {}},
        {R"({"DoneChara":")" + deepObjects + R"(","Mood":55})", "(DoneChara)", {}},
    };
    for (const Case& test : cases) {
        // Some of these texts are millions of characters long, so only the first 40 go into a
        // failure message.
        SCOPED_TRACE(test.saved.substr(0, 40));
        engine::Clock::advance(10);
        kv().setStringForKey("SaveData", test.saved);
        kv().setIntegerForKey("Tutorial", 0);
        testing_support::LogCapture log;
        DataManager& data = rebuild();
        EXPECT_EQ(data.getExp(), 0);
        EXPECT_EQ(data.getMood(), 55);
        EXPECT_EQ(data.doneChara, test.doneChara);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(test.damaged)) << log.lines().front();
        EXPECT_EQ(kv().getStringForKey(kv().getStringForKey("SaveDataBackupLatest")), test.saved);
    }
}

TEST_F(SaveDataTest, ASaveDataTooDeepToReadIsKeptAsideBeforeANewGame) {
    std::string deepObjects;
    // Here the nesting is in the saved text itself and not inside a member's string, so no single
    // member can be given up and the whole text is refused.
    for (int level = 0; level < 400'000; ++level)
        deepObjects += R"({"a":)";
    for (const std::string& saved : {std::string(2'000'000, '['), deepObjects}) {
        engine::Clock::advance(10);
        kv().setStringForKey("SaveData", saved);
        testing_support::LogCapture log;
        DataManager& data = rebuild();
        EXPECT_TRUE(data.saveData.empty());
        EXPECT_TRUE(log.contains("new game"));
        // The backup must be complete, however long the text is.
        EXPECT_EQ(kv().getStringForKey(kv().getStringForKey("SaveDataBackupLatest")), saved);
    }
}

TEST_F(SaveDataTest, ASaveDataStoredAsANumberIsKeptAsideBeforeANewGame) {
    // The key exists but holds a number where text is expected. It must not pass for a missing
    // save, or the value would be lost without a trace at the next save.
    kv().setIntegerForKey("SaveData", 42);
    kv().setIntegerForKey("Tutorial", 0);
    {
        testing_support::LogCapture log;
        DataManager& data = rebuild();
        EXPECT_EQ(data.getExp(), 0);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("SaveData is a number")) << log.lines().front();
        EXPECT_TRUE(log.contains("kept under SaveDataBackup" + std::to_string(engine::Clock::now())));
        // Saving replaces the number under SaveData. The check after the block shows that its
        // backup, turned into the text "42", outlives that.
        data.writeSaveData();
    }
    EXPECT_EQ(kv().getStringForKey("SaveDataBackup" + std::to_string(engine::Clock::now())), "42");
}

TEST_F(SaveDataTest, TwoDamagedTextsWithinOneSecondKeepTheirOwnKeys) {
    const std::string stamp = "SaveDataBackup" + std::to_string(engine::Clock::now());
    // The clock stands still between the two loads, so both backups ask for the same name. The
    // second one takes the suffix -2 instead of overwriting the first, and the latest name moves
    // on to it. The texts differ, so the rule against keeping the same damage twice does not
    // apply.
    for (const char* damaged : {"{\"Exp\":", "{\"Mood\":"}) {
        kv().setStringForKey("SaveData", damaged);
        rebuild();
    }
    EXPECT_EQ(kv().getStringForKey(stamp), "{\"Exp\":");
    EXPECT_EQ(kv().getStringForKey(stamp + "-2"), "{\"Mood\":");
    EXPECT_EQ(kv().getStringForKey("SaveDataBackupLatest"), stamp + "-2");
}
