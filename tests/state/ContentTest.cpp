// The shipped master data keeps the promises the rest of the game relies on,
// in both languages.

#include <algorithm>
#include <set>

#include "engine/platform/FileUtils.h"
#include "tests/state/StateTestFixture.h"

namespace {

struct Language {
    const char* name;
    std::vector<std::string> searchPaths;
};

void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

/// Everything in the master data that the rules and the file names depend
/// on, leaving out the texts the player reads.
std::vector<std::string> rulesOf(DataManager& data) {
    std::vector<std::string> rows;
    const auto row = [&rows](auto... fields) {
        std::string text;
        ((text += std::string(fields) + "|"), ...);
        rows.push_back(text);
    };
    const auto number = [](int value) { return std::to_string(value); };
    for (const auto& [id, flow] : data.flows) {
        row("flow", number(id), flow.getStory(), flow.getTalk(), flow.getMoviePath(), flow.getSd(),
            number(flow.getBoyaki()), number(flow.getMaxexp()), number(flow.getBefore()), flow.getRoomBg(),
            number(flow.getCharaId()), flow.getFeverVoice(), flow.getFeverText(), flow.getIconName());
    }
    for (const auto& [group, grumbles] : data.items) {
        for (const ItemPrototype& item : grumbles)
            row("item", number(group), number(item.getExp()));
    }
    for (const Character& character : data.characters) {
        row("character", number(character.getId()), character.getSdName(), character.getCharaName(),
            character.getThumbnail(), character.getSpecialVoice(), character.getSpecialScene(),
            character.getNormalVoice(), character.getStill(), character.getIconName());
    }
    for (const StoryList& chapter : data.storyLists)
        row("chapter", number(chapter.getId()), chapter.getFileName());
    for (const LoginBonus& day : data.loadLoginBonus("data/loginbonus.csv"))
        row("day", number(day.getDay()), day.getItemName(), day.getImgName(), day.getFileName());
    return rows;
}

} // namespace

using ContentLanguagesTest = StateTest;

TEST_F(ContentLanguagesTest, TheEnglishTablesChangeOnlyTheTexts) {
    auto& files = engine::FileUtils::getInstance();
    files.setResourceRoot(testing_support::sourcePath("content"));
    files.setSearchPaths({"res"});
    const std::vector<std::string> japanese = rulesOf(rebuild());
    files.setSearchPaths({"res_en", "res"});
    EXPECT_EQ(rulesOf(rebuild()), japanese);
}

class ContentTest : public StateTest, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        StateTest::SetUp();
        auto& files = engine::FileUtils::getInstance();
        files.setResourceRoot(testing_support::sourcePath("content"));
        files.setSearchPaths(GetParam().searchPaths);
    }
};

TEST_P(ContentTest, FlowsFormOneLapOfThirteenPersonalities) {
    DataManager& data = DataManager::getInstance();
    ASSERT_EQ(data.flows.size(), 13u);
    std::set<int> characterIds;
    for (const Character& character : data.characters)
        characterIds.insert(character.getId());
    EXPECT_EQ(characterIds, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    int previousGoal = 0;
    int previousStep = 0;
    std::set<std::string> chapterFiles;
    for (const StoryList& chapter : data.storyLists)
        chapterFiles.insert(chapter.getFileName());
    for (int id = 0; id <= 12; ++id) {
        SCOPED_TRACE("flow " + std::to_string(id));
        ASSERT_EQ(data.flows.count(id), 1u);
        const Flow& flow = data.flows.at(id);
        EXPECT_EQ(flow.getBefore(), std::max(id - 1, 0));
        // Each personality takes longer than the one before.
        EXPECT_GT(flow.getMaxexp() - previousGoal, previousStep);
        previousStep = flow.getMaxexp() - previousGoal;
        previousGoal = flow.getMaxexp();
        EXPECT_EQ(characterIds.count(flow.getCharaId()), 1u);
        const int feverText = std::stoi(flow.getFeverText());
        EXPECT_TRUE(feverText >= 0 && feverText <= 6);
        EXPECT_EQ(chapterFiles.count("data/story/" + flow.getStory()), 1u);
        EXPECT_FALSE(flow.getTalk().empty());
        EXPECT_FALSE(flow.getMoviePath().empty());
        EXPECT_FALSE(flow.getCharaName().empty());

        ASSERT_EQ(data.items.count(flow.getBoyaki()), 1u);
        const std::vector<ItemPrototype>& grumbles = data.items.at(flow.getBoyaki());
        EXPECT_GE(grumbles.size(), 8u);
        for (const ItemPrototype& item : grumbles) {
            EXPECT_FALSE(item.getBoyaki().empty());
            EXPECT_GT(item.getExp(), 0);
        }
    }
    EXPECT_EQ(data.flows.at(0).getStory(), "story_00.csv");

    // The level-up that reaches flow 12 plays the last chapter, whose end
    // starts the next lap: flow 11's goal is all the experience a lap takes.
    // Even nonstop tapping at the best multiplier (a bubble every 4 s, the
    // best grumble every time) needs more than an hour for it.
    const int bestTapsPerHour = 3600 / 4 * 5;
    EXPECT_GT(data.flows.at(11).getMaxexp(), bestTapsPerHour * 5 * 10);
}

TEST_P(ContentTest, TheLoginBonusCoversFortyDays) {
    const std::vector<LoginBonus> days = DataManager::getInstance().loadLoginBonus("data/loginbonus.csv");
    ASSERT_EQ(days.size(), 40u);
    for (std::size_t index = 0; index < days.size(); ++index) {
        const LoginBonus& day = days[index];
        EXPECT_EQ(day.getDay(), static_cast<int>(index) + 1);
        EXPECT_TRUE(day.getItemName() == "voice" || day.getItemName() == "fever") << day.getItemName();
        EXPECT_EQ(day.getFileName().empty(), day.getItemName() == "fever") << "day " << day.getDay();
        // The special scene loads the name as it stands and records it as seen.
        if (!day.getFileName().empty()) {
            EXPECT_EQ(day.getFileName().rfind("data/special/", 0), 0u) << day.getFileName();
        }
        EXPECT_FALSE(day.getDescription().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ContentTest,
                         ::testing::Values(Language{"Japanese", {"res"}}, Language{"English", {"res_en", "res"}}),
                         [](const auto& info) { return std::string(info.param.name); });
