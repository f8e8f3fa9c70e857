// Reading the master data tables and the scripts, malformed input included.

#include <climits>

#include "engine/platform/FileUtils.h"
#include "game/state/TableFile.h"
#include "game/state/Util.h"
#include "tests/state/StateTestFixture.h"

using Lines = std::vector<std::vector<std::string>>;

// Leading blanks and one sign are accepted, then digits are read up to the first other character:
// "  -7x" gives -7 and "1 2" gives 1. Text without digits gives 0, and numbers out of range stop
// at INT_MAX or INT_MIN. "12\r" matters because the table reader leaves carriage returns on the
// last field of a line.
TEST(UtilTest, StringParseReadsTheLeadingDecimalInteger) {
    const std::pair<const char*, int> cases[] = {{"42", 42},
                                                 {"  -7x", -7},
                                                 {"+3", 3},
                                                 {"", 0},
                                                 {"abc", 0},
                                                 {"12\r", 12},
                                                 {"-", 0},
                                                 {"1 2", 1},
                                                 {"\t 8", 8},
                                                 {"99999999999", INT_MAX},
                                                 {"-99999999999", INT_MIN}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Util::stringParse<int>(text), expected) << text;
    EXPECT_EQ(Util::parseString<int>(-5), "-5");
}

// A line feed ends a line and a tab ends a field, so neither adds an empty piece after itself:
// "a\t\tb\t" has three fields, "a", "" and "b", and "a\tb\n" is one line. An empty line in the
// middle is kept as a line without fields, and a carriage return stays part of the last field.
TEST(TableFileTest, SplitsLinesAtLineFeedsAndFieldsAtTabs) {
    const std::pair<const char*, Lines> cases[] = {
        {"a\tb\n", {{"a", "b"}}},
        {"a\r\nb\tc\r\n", {{"a\r"}, {"b", "c\r"}}},
        {"a\n\nb\n", {{"a"}, {}, {"b"}}},
        {"a\t\tb\t", {{"a", "", "b"}}},
        {"\tx", {{"", "x"}}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TableFile::parse(text), expected) << text;
}

TEST(TableFileTest, SplitDropsEmptyPieces) {
    // The empty piece is dropped before it is turned into a number; otherwise the result would be
    // 1, 0, 3.
    EXPECT_EQ(DataManager::split("1;;3", ';'), (std::vector<int>{1, 3}));
    // A piece that is not empty is kept even if it is no number: "x" becomes 0 and "2a" becomes 2.
    EXPECT_EQ(DataManager::split("x;2a", ';'), (std::vector<int>{0, 2}));
    EXPECT_EQ(DataManager::splitToString(",a,,b,", ','), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(DataManager::splitToString("", ',').empty());
}

using MasterDataTest = StateTest;

TEST_F(MasterDataTest, ReadsTheFlowTableWithoutSkippingALine) {
    DataManager& data = DataManager::getInstance();
    // The header line became flow 0 and was replaced by the real flow 0.
    ASSERT_EQ(data.flows.size(), 3u);
    EXPECT_EQ(data.flows.at(0).getStory(), "story_00.csv");
    // The last flow is read field by field, so that a column taken from the wrong place shows up.
    const Flow& flow = data.flows.at(2);
    EXPECT_EQ(flow.getId(), 2);
    EXPECT_EQ(flow.getStory(), "story_02.csv");
    EXPECT_EQ(flow.getTalk(), "talk_02.csv");
    EXPECT_EQ(flow.getMoviePath(), "movie_02.csv");
    EXPECT_EQ(flow.getSd(), "sd_02");
    EXPECT_EQ(flow.getBoyaki(), 2);
    EXPECT_EQ(flow.getMaxexp(), 1000);
    EXPECT_EQ(flow.getBefore(), 1);
    EXPECT_EQ(flow.getRoomBg(), "room_02.png");
    EXPECT_EQ(flow.getCharaName(), "ハル様");
    EXPECT_EQ(flow.getCharaId(), 3);
    EXPECT_EQ(flow.getFeverVoice(), "fever_02.mp3");
    EXPECT_EQ(flow.getFeverText(), "2");
    EXPECT_EQ(flow.getIconName(), "icon_02");
}

TEST_F(MasterDataTest, EveryFlowLineCountsTheHeaderAndEmptyLinesIncluded) {
    // "Id" is not a number, so the header gets id 0 and its second field, "Story", becomes the
    // story name. In the second line "3x" is the seventh field, the experience goal, and reads as
    // 3. The line ends there, which leaves the icon name empty.
    writeContent("data/flow.csv", "Id\tStory\n5\tfive.csv\t\t\t\t\t3x\n");
    DataManager& data = rebuild();
    ASSERT_EQ(data.flows.size(), 2u);
    EXPECT_EQ(data.flows.at(0).getStory(), "Story");
    EXPECT_EQ(data.flows.at(5).getStory(), "five.csv");
    EXPECT_EQ(data.flows.at(5).getMaxexp(), 3);
    EXPECT_EQ(data.flows.at(5).getIconName(), "");

    // An empty line is a flow with id 0 and empty fields, replacing the header.
    writeContent("data/flow.csv", "Id\tStory\n5\tfive.csv\n\n");
    // The tables are read when the DataManager is built, so the changed file takes effect only
    // through another rebuild.
    EXPECT_EQ(rebuild().flows.at(0).getStory(), "");
}

TEST_F(MasterDataTest, ReadsTheItemMatrix) {
    DataManager& data = DataManager::getInstance();
    ASSERT_EQ(data.items.size(), 3u);
    // Flattens a group to pairs of text and experience, so that one comparison covers order, texts
    // and values.
    const auto texts = [&](int group) {
        std::vector<std::pair<std::string, int>> result;
        for (const ItemPrototype& item : data.items.at(group))
            result.emplace_back(item.getBoyaki(), item.getExp());
        return result;
    };
    using Items = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(texts(0), (Items{{"ねむい", 1}, {"だるい", 2}, {"おなかすいた", 3}}));
    // Columns beyond the experience row give 0 experience.
    EXPECT_EQ(texts(1), (Items{{"a1", 1}, {"b1", 2}, {"c1", 3}, {"d1", 0}, {"e1", 0}}));
    // An empty cell keeps its place in the row. If it were dropped, "c2" would move to the second
    // column and get 2 instead of 3.
    EXPECT_EQ(texts(2), (Items{{"a2", 1}, {"", 2}, {"c2", 3}}));
}

TEST_F(MasterDataTest, ItemGroupsKeepCarriageReturnsAndSkipEmptyLines) {
    // The Exp line gives 5 to the first column and 6 to the second. Group 1 appears twice, first
    // with two grumbles and then with one, and two kinds of empty line stand between them.
    writeContent("data/items.csv", "h\r\nExp\t5\t6\r\n0\tw\r\n1\tx\ty\r\n\n\r\n1\tz\r\n");
    DataManager& data = rebuild();
    // Neither the bare nor the CR LF empty line is a group 0 of its own.
    ASSERT_EQ(data.items.size(), 2u);
    ASSERT_EQ(data.items.at(0).size(), 1u);
    // "w" is the last field of its line, so the carriage return ends up in the text itself.
    EXPECT_EQ(data.items.at(0)[0].getBoyaki(), "w\r");
    // A later line for the same group replaces the earlier one.
    ASSERT_EQ(data.items.at(1).size(), 1u);
    // Only "z" is left, so the later line replaces the whole group and is not merged with "x" and
    // "y". It stands in the first column and therefore gets 5.
    EXPECT_EQ(data.items.at(1)[0].getBoyaki(), "z\r");
    EXPECT_EQ(data.items.at(1)[0].getExp(), 5);
}

TEST_F(MasterDataTest, ReadsCharactersChaptersAndLoginBonusDays) {
    DataManager& data = DataManager::getInstance();
    ASSERT_EQ(data.characters.size(), 2u);
    const Character& first = data.characters[0];
    EXPECT_EQ(first.getId(), 1);
    EXPECT_EQ(first.getName(), "ハル");
    EXPECT_EQ(first.getSdName(), "sd_00");
    EXPECT_EQ(first.getCharaName(), "ひきこもり");
    EXPECT_EQ(first.getThumbnail(), "thumb_01.png");
    // Joined, the three texts check both their contents and their order in one comparison.
    EXPECT_EQ(first.getText1() + first.getText2() + first.getText3(), "一二三");
    EXPECT_EQ(first.getText4(), "");
    EXPECT_EQ(first.getSpecialVoice(), "sp_voice_01.mp3");
    EXPECT_EQ(first.getSpecialScene(), "event_01.csv");
    EXPECT_EQ(first.getNormalVoice(), "voice_01.mp3");
    EXPECT_EQ(first.getStill(), "still_01.png");
    EXPECT_EQ(first.getIconName(), "icon_01");
    // A short line leaves the missing fields empty.
    EXPECT_EQ(data.characters[1].getName(), "ハル先輩");
    EXPECT_EQ(data.characters[1].getIconName(), "");

    ASSERT_EQ(data.storyLists.size(), 2u);
    EXPECT_EQ(data.storyLists[1].getId(), 2);
    EXPECT_EQ(data.storyLists[1].getNo(), "第2話");
    EXPECT_EQ(data.storyLists[1].getTitle(), "つづき");
    EXPECT_EQ(data.storyLists[1].getFileName(), "story_01.csv");

    const std::vector<LoginBonus> days = data.loadLoginBonus("data/loginbonus.csv");
    ASSERT_EQ(days.size(), 2u);
    // The id and the day are separate values: the first entry has id 0 but is day 1.
    EXPECT_EQ(days[0].getId(), 0);
    EXPECT_EQ(days[0].getDay(), 1);
    EXPECT_EQ(days[0].getItemName(), "ボイス");
    EXPECT_EQ(days[0].getDescription(), "声が届く");
    EXPECT_EQ(days[0].getImgName(), "bonus_voice.png");
    EXPECT_EQ(days[0].getFileName(), "login_01.csv");
    EXPECT_EQ(days[1].getFileName(), "");
}

TEST_F(MasterDataTest, MissingFilesReadAsEmptyTables) {
    // With the test's own folder as the only search path, none of the usual tables can be found.
    engine::FileUtils::getInstance().setSearchPaths({content.path()});
    // Starts before the rebuild so that a message logged while the tables are read would be caught
    // as well.
    testing_support::LogCapture log;
    DataManager& data = rebuild();
    EXPECT_TRUE(data.flows.empty());
    EXPECT_TRUE(data.items.empty());
    EXPECT_TRUE(data.characters.empty());
    EXPECT_TRUE(data.storyLists.empty());
    EXPECT_TRUE(data.loadLoginBonus("data/loginbonus.csv").empty());
    // With no flows to look up, the getters fall back to 0 or an empty string.
    EXPECT_EQ(data.getMaxExp(), 0);
    EXPECT_EQ(data.getCurrentSd(), "");
    EXPECT_EQ(data.getNextStoryFileName(), "");
    data.loadStory("data/story/none.csv");
    EXPECT_TRUE(data.stories.empty());
    // A missing table or script is not reported in the log, so callers can tell only from the
    // empty result.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MasterDataTest, StoryScriptsKeepCarriageReturnsOnTheLastField) {
    // The first script line fills every column, so the checks below can tell neighbouring fields
    // apart. The second has just an id and a name, which makes the name its last field, and id 3
    // is used twice.
    writeContent("data/story/chapter.csv",
                 "Id\tName\tDescription\r\n"
                 "1\tハル\tおはよう;また朝だ\t3\tskip\tnormal\troom\t4\tnext\tbgm\tse\tstill\tvoice\r\n"
                 "2\tEND\r\n"
                 "3\tfirst\r\n"
                 "3\tsecond\r\n");
    DataManager& data = DataManager::getInstance();
    data.setStoryIndex(7);
    data.loadStory("data/story/chapter.csv");
    EXPECT_EQ(data.getStoryIndex(), 7);
    EXPECT_EQ(data.getCurrentStory(), nullptr);
    // The header has no id and sits at 0, where no player starts.
    ASSERT_EQ(data.stories.size(), 4u);
    // Five lines leave four entries: the ids are 0 for the header, 1, 2 and 3, and the two lines
    // with id 3 share one entry.
    EXPECT_EQ(data.stories.at(0).getName(), "Name");

    data.setStoryIndex(1);
    const Story* line = data.getCurrentStory();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getName(), "ハル");
    // The semicolon turns into a line break within a single description; it does not split the
    // text into two.
    EXPECT_EQ(line->getDescriptions(), (std::vector<std::string>{"おはよう\nまた朝だ"}));
    EXPECT_EQ(line->getJump(), 3);
    EXPECT_EQ(line->getChara(), "normal");
    EXPECT_EQ(line->getBackground(), "room");
    EXPECT_EQ(line->getNextFlow(), 4);
    EXPECT_EQ(line->getNextChara(), "next");
    EXPECT_EQ(line->getBgm(), "bgm");
    EXPECT_EQ(line->getStill(), "still");
    // Only the last field carries the carriage return, so code that uses it as a file name or
    // compares it has to allow for that.
    EXPECT_EQ(line->getVoice(), "voice\r");

    // The name is the last field here, so comparing it with plain "END" would not match in a
    // script with CR LF line ends.
    EXPECT_EQ(data.stories.at(2).getName(), "END\r");
    // When an id is repeated, the later line wins.
    EXPECT_EQ(data.stories.at(3).getName(), "second\r");
    data.nextStory();
    EXPECT_EQ(data.getCurrentStory()->getName(), "END\r");

    // A new script replaces the old one entirely.
    writeContent("data/special/other.csv", "5\tonly\n");
    data.loadStory("data/special/other.csv");
    EXPECT_EQ(data.stories.size(), 1u);
}

TEST_F(MasterDataTest, ScriptsEndAtTheLargestLineIdInsteadOfOverflowing) {
    // 2147483646 is the largest id a line may have, because the index after it, 2147483647, is
    // still a valid int. The second id is too big for an int and must be turned away, not wrapped
    // round to some other line.
    writeContent("data/story/far.csv", "2147483646\tlast\n99999999999\ttoo far\n");
    // The same limit holds for the line id within a talk pattern, tried here with 2147483647
    // itself, the first value that is refused.
    writeContent("data/talk/far.csv", "Pattern\tId\n1\t2147483646\tlast\n1\t2147483647\ttoo far\n");
    DataManager& data = DataManager::getInstance();
    testing_support::LogCapture log;
    data.loadStory("data/story/far.csv");
    data.loadTalk("data/talk/far.csv");
    EXPECT_TRUE(log.contains("data/story/far.csv: a line id of 2147483647 or more"));
    EXPECT_TRUE(log.contains("data/talk/far.csv: a line id of 2147483647 or more"));
    // Only the line with id 2147483646 is left: neither the header nor the refused line is in the
    // list.
    EXPECT_EQ(data.getTmpCsv().size(), 1u);

    data.setStoryIndex(2147483646);
    data.setTalkPattern(1);
    data.setTalkIndex(2147483646);
    ASSERT_NE(data.getCurrentStory(), nullptr);
    ASSERT_NE(data.getCurrentTalk(), nullptr);
    // The first step goes from 2147483646 to INT_MAX. The second has to stay there, since adding 1
    // to INT_MAX overflows, which is undefined for a signed int. No line can have that id, so both
    // current lines are null and the script reads as finished.
    for (int step = 0; step < 2; ++step) {
        data.nextStory();
        data.nextTalk();
        EXPECT_EQ(data.getStoryIndex(), INT_MAX);
        EXPECT_EQ(data.getTalkIndex(), INT_MAX);
        EXPECT_EQ(data.getCurrentStory(), nullptr);
        EXPECT_EQ(data.getCurrentTalk(), nullptr);
    }
}

TEST_F(MasterDataTest, TalkScriptsDropLinesWithoutAPattern) {
    // The lines cover a full one, one without a pattern, an empty one, another pattern, and a
    // second line for pattern 1, id 1.
    writeContent("data/talk/talk.csv", "Pattern\tId\tName\tDescription\n"
                                       "1\t1\tハル\tねえ;聞いてる?\t0\t5\tsmile;blink\tday;night\tbgm\tse\tvoice\n"
                                       "\t2\tdropped\n"
                                       "\n"
                                       "2\t1\tother\n"
                                       "1\t1\treplaced\n");
    DataManager& data = DataManager::getInstance();
    // Pattern and index are set before the load, which must leave both as they are.
    data.setTalkPattern(1);
    data.setTalkIndex(1);
    data.loadTalk("data/talk/talk.csv");
    EXPECT_EQ(data.getTalkPattern(), 1);
    EXPECT_EQ(data.getTalkIndex(), 1);

    const std::vector<Csv>& lines = data.getTmpCsv();
    // Of the six lines in the file the header and the one without a pattern are left out. The
    // empty line stays, and so do both lines for pattern 1, id 1.
    ASSERT_EQ(lines.size(), 4u);
    // Semicolons become "\r\n" in a talk's description but a plain "\n" in its character and
    // background lists, so the two need different handling when they are split again.
    EXPECT_EQ(lines[0].getDescription(), "ねえ\r\n聞いてる?");
    EXPECT_EQ(lines[0].getLove(), 5);
    EXPECT_EQ(lines[0].getChara(), "smile\nblink");
    EXPECT_EQ(lines[0].getBackground(), "day\nnight");
    EXPECT_EQ(lines[0].getSe(), "se");
    // The empty line has no fields at all, so its pattern and id both read as 0. That sets it
    // apart from "\t2\tdropped", which has fields but an empty pattern.
    EXPECT_EQ(lines[1].getPattern(), 0);
    EXPECT_EQ(lines[1].getId(), 0);
    EXPECT_EQ(lines[2].getName(), "other");

    // Patterns 0 (the empty line), 1 and 2.
    EXPECT_EQ(data.talks.size(), 3u);
    // Pattern 1, id 1 occurs twice in the file; the lookup holds the later line, while the list
    // above keeps both.
    const Talk* talk = data.getCurrentTalk();
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->getName(), "replaced");
    // A scene may keep a line alive past the next script.
    const engine::RefPtr<Talk> kept(data.getCurrentTalk());
    // One reference belongs to the table and one to `kept`.
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    // Loading empties the table first, even when the new file is missing, and so gives up the
    // table's reference. The line lives on only through `kept`; a bare pointer such as `talk`
    // would otherwise be left dangling.
    data.loadTalk("data/talk/missing.csv");
    EXPECT_TRUE(data.talks.empty());
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getName(), "replaced");
    data.loadTalk("data/talk/talk.csv");
    // Moves to id 2 of pattern 1. The only line with id 2 had no pattern and was dropped, so the
    // talk ends here.
    data.nextTalk();
    EXPECT_EQ(data.getCurrentTalk(), nullptr);
    // A pattern that is not in the script gives null as well, just like an id past the end.
    data.setTalkPattern(9);
    EXPECT_EQ(data.getCurrentTalk(), nullptr);
}
