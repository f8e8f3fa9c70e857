// Localised strings: which file is read, how keys are found, what broken
// files give, and the game's two language files.

#include "game/app/LanguageManager.h"

#include <set>

#include "engine/platform/FileUtils.h"
#include "tests/app/AppTestFixture.h"

namespace {

class LanguageManagerTest : public AppTest {
protected:
    // Sets the host's answer before load(), because the file is picked from the code the host
    // gives at that moment. Every call works on the one shared instance: a second call replaces
    // the strings of the first, and a reference kept from the first then shows the new strings.
    LanguageManager& loadWith(std::string language) {
        hostLanguage = std::move(language);
        LanguageManager& manager = LanguageManager::getInstance();
        manager.load();
        return manager;
    }
};

TEST_F(LanguageManagerTest, LanguageNumbersFollowTheHostCode) {
    // Codes match whole and by exact case. "zh_CN" has its own number 2 while "zh" and "zh_TW"
    // share 1, but "ja_JP" and "JA" give 0 although "ja" gives 10. An unknown code such as "sv"
    // and an empty one also end at 0, the number of English.
    const std::pair<const char*, int> cases[] = {
        {"en", 0},  {"zh_CN", 2}, {"zh", 1},  {"zh_TW", 1}, {"fr", 3},  {"it", 4},  {"de", 5},  {"es", 6},  {"nl", 7},
        {"ru", 8},  {"ko", 9},    {"ja", 10}, {"hu", 11},   {"pt", 12}, {"ar", 13}, {"nb", 14}, {"pl", 15}, {"tr", 16},
        {"uk", 17}, {"ro", 18},   {"bg", 19}, {"ja_JP", 0}, {"JA", 0},  {"", 0},    {"sv", 0},
    };
    for (const auto& [code, number] : cases) {
        hostLanguage = code;
        EXPECT_EQ(LanguageManager::getCurrentLanguage(), number) << code;
    }
}

TEST_F(LanguageManagerTest, TheHostIsAskedOnEveryUse) {
    // No load() stands between the two answers, so a language remembered from the first call would
    // fail the second check.
    hostLanguage = "ja";
    EXPECT_EQ(LanguageManager::getCurrentLanguage(), LanguageManager::kJapanese);
    hostLanguage = "en";
    EXPECT_EQ(LanguageManager::getCurrentLanguage(), LanguageManager::kEnglish);
}

TEST_F(LanguageManagerTest, WithoutTheHostTheLanguageIsEnglish) {
    // With the class gone there is nobody to ask, and the result is the same English that an
    // unknown code gives.
    host->unregisterClass("AppActivity");
    EXPECT_EQ(LanguageManager::getCurrentLanguage(), LanguageManager::kEnglish);
}

TEST_F(LanguageManagerTest, JapaneseReadsJaJsonEveryOtherLanguageEnJson) {
    // The two texts differ, so the text returned tells which file was read. "fr" has a language
    // number of its own and still reads en.json.
    content.write("ja.json", R"({"greeting": "こんにちは"})");
    content.write("en.json", R"({"greeting": "Hello"})");
    const std::pair<const char*, const char*> cases[] = {
        {"ja", "こんにちは"}, {"en", "Hello"}, {"fr", "Hello"}, {"zh_CN", "Hello"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(loadWith(code).getStringForKey("greeting"), text) << code;
    // The static lookup reads the shared instance, which still holds the strings from the loop's
    // last load, the one for "zh_CN".
    EXPECT_EQ(LanguageManager::getString("greeting"), "Hello");
}

TEST_F(LanguageManagerTest, TheFirstOfTwoEqualKeysWinsAndKeysMatchWhole) {
    // "a" is also the start of "ab", so a lookup by prefix would mix them up. The repeated "a"
    // pins the order: the later "second" must not replace "first".
    content.write("en.json", R"({"a": "first", "ab": "longer", "a": "second", "empty": ""})");
    LanguageManager& manager = loadWith("en");
    EXPECT_EQ(manager.getStringForKey("a"), "first");
    EXPECT_EQ(manager.getStringForKey("ab"), "longer");
    EXPECT_EQ(manager.getStringForKey("empty"), "");
}

TEST_F(LanguageManagerTest, MissingKeysAndValuesThatAreNotTextReadAsEmpty) {
    content.write("en.json", R"({"number": 3})");
    LanguageManager& manager = loadWith("en");
    // Opened after the load, so the two messages checked below come from the lookups. Both lookups
    // return the same empty string, and only the log tells a wrong type from a missing key.
    testing_support::LogCapture log;
    EXPECT_EQ(manager.getStringForKey("number"), "");
    EXPECT_EQ(manager.getStringForKey("absent"), "");
    EXPECT_TRUE(log.contains("number holds no text"));
    EXPECT_TRUE(log.contains("absent is missing"));
}

TEST_F(LanguageManagerTest, AFileNestedTooDeepIsRefusedNotACrash) {
    // Two million open brackets would overflow the stack of a parser that recurses once per level
    // without a limit. The text is also never closed, so the check on the nesting message matters:
    // it shows that the depth limit stopped the parse, not the missing end.
    content.write("en.json", "{\"key\":" + std::string(2'000'000, '['));
    // Must exist before loadWith(), since the refusal is logged while the file loads.
    testing_support::LogCapture log;
    LanguageManager& manager = loadWith("en");
    EXPECT_TRUE(log.contains("nesting deeper than 200 levels"));
    EXPECT_EQ(manager.getStringForKey("key"), "");
}

TEST_F(LanguageManagerTest, ABrokenOrMissingFileLeavesEveryLookupEmptyWithOneLogLine) {
    // The first text breaks off in the middle of an object, the second is valid JSON whose top
    // level is an array, and a null text means that the file is deleted.
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "{\"key\": "}, {"not an object", "[\"key\"]"}, {"missing", nullptr}};
    for (const auto& [what, text] : cases) {
        // Each round first loads a good file and checks it. The empty result afterwards then
        // proves that a failed load() drops the earlier strings instead of keeping them.
        content.write("en.json", R"({"key": "value"})");
        ASSERT_EQ(loadWith("en").getStringForKey("key"), "value");
        if (text) {
            content.write("en.json", text);
        } else {
            std::remove((content.path() + "en.json").c_str());
        }
        // Starts after the good load and spans the failed load and both lookups. With one line
        // allowed for all three, the lookups cannot each report a missing key as they do when the
        // file did load.
        testing_support::LogCapture log;
        LanguageManager& manager = loadWith("en");
        EXPECT_EQ(manager.getStringForKey("key"), "") << what;
        EXPECT_EQ(manager.getStringForKey("other"), "") << what;
        EXPECT_EQ(log.lines().size(), 1u) << what;
    }
}

// Every key a screen of the game looks up.
const char* const kKeysTheGameUses[] = {"characterName",
                                        "PositiveBtnLabel",
                                        "op_text1",
                                        "op_text2",
                                        "op_text4",
                                        "op_text5",
                                        "op_text11",
                                        "done_btn",
                                        "placeholder_name",
                                        "content_your_name_config_scene_fail",
                                        "title_your_name_config_scene_fail",
                                        "content_your_name_config_scene_finish",
                                        "title_your_name_config_scene_finish",
                                        "popup_movie_1",
                                        "popup_movie_3",
                                        "popup_movie_4",
                                        "popup_movie_5",
                                        "cancel_btn",
                                        "watch_btn",
                                        "play_back_btn",
                                        "back_btn",
                                        "yes_btn",
                                        "refuse_btn",
                                        "review_btn",
                                        "description_diary",
                                        "description_story",
                                        "description_album_1",
                                        "description_album_2",
                                        "description_album_3",
                                        "btn_story",
                                        "content_locked_popup_album",
                                        "title_locked_popup_album",
                                        "font_title_name_config_sence",
                                        "font_title_name_config_sence_2",
                                        "font_title_name_config_sence_3",
                                        "font_sub_title_config_scene_1",
                                        "font_sub_title_config_scene_2",
                                        "content_message_story_success",
                                        "title_message_story_success",
                                        "message_story",
                                        "title_failure_purchase",
                                        "messeage_download",
                                        "text1",
                                        "text2",
                                        "text3",
                                        "text4",
                                        "text5",
                                        "text6",
                                        "text7",
                                        "text8",
                                        "text9",
                                        "text10",
                                        "text11",
                                        "text12"};

// Copies the names into a set of its own, so the result stays valid after the next load() replaces
// the members. The set also makes the comparison independent of the order in the file.
std::set<std::string> keysOf(const LanguageManager& manager) {
    std::set<std::string> keys;
    for (auto member = manager.MemberBegin(); member != manager.MemberEnd(); ++member) {
        keys.insert(member->name.GetString());
    }
    return keys;
}

TEST_F(LanguageManagerTest, BothLanguageFilesHoldEveryKeyTheGameUsesWithText) {
    // Both files live in "res": the English one is found there on every device.
    engine::FileUtils::getInstance().setSearchPaths({testing_support::sourcePath("content/res/")});
    // Spans both loads and all lookups, so the final check fails on a single complaint about
    // either file.
    testing_support::LogCapture log;
    // The Japanese keys have to be taken and the Japanese lookups made before the English load,
    // which overwrites the same instance.
    std::set<std::string> japaneseKeys = keysOf(loadWith("ja"));
    for (const char* key : kKeysTheGameUses)
        EXPECT_NE(LanguageManager::getString(key), "") << "ja.json " << key;
    std::set<std::string> englishKeys = keysOf(loadWith("en"));
    for (const char* key : kKeysTheGameUses)
        EXPECT_NE(LanguageManager::getString(key), "") << "en.json " << key;
    // Catches a key that stands in only one of the files, even one that the list above does not
    // name.
    EXPECT_EQ(japaneseKeys, englishKeys);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
