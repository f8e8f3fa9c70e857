// Every shipped script, in both languages, played from its first line to its
// end by always taking the first choice: each reaches its end, and nothing
// on the way logs an error (a missing layout node, a choice count beyond its
// lines, a file that cannot be read).

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "game/script/StoryScene.h"
#include "game/script/TalkScene.h"
#include "tests/script/ScriptTestFixture.h"

namespace {

// Bounds the walk, so a script whose jumps form a loop fails its case instead of hanging. At two
// taps a line, one to complete the reveal and one to advance, it covers 1500 lines.
constexpr int kMaxTaps = 3000;

// Returns names relative to the search paths, such as data/story/story_00.csv, because the scenes
// load by such names and not by disk path. Sorting is needed since directory_iterator promises no
// order. A folder that does not exist gives an empty list.
std::vector<std::string> scriptsIn(const std::string& resFolder, const std::string& folder) {
    std::vector<std::string> files;
    const std::filesystem::path root = testing_support::sourcePath("content/" + resFolder + "/data/" + folder);
    if (!std::filesystem::is_directory(root)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.path().extension() == ".csv")
            files.push_back("data/" + folder + "/" + entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// The parameter is a resource folder name, used both to set the search paths and to list the
// scripts.
class ShippedScriptsTest : public ScriptSceneTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        ScriptSceneTest::SetUp();
        const std::string content = testing_support::sourcePath("content/");
        if (GetParam() == "res_en") {
            // The English folder is searched before res, which supplies whatever it lacks.
            engine::FileUtils::getInstance().setSearchPaths({content + "res_en/", content + "res/"});
            hostLanguage = "en";
        } else {
            engine::FileUtils::getInstance().setSearchPaths({content + "res/"});
        }
        data().setTutorialNum(0);
        data().setNextFlow(1);
        // The sink captures this, so TearDown has to restore the previous one before the fixture
        // goes away.
        previousSink_ = engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors_.emplace_back(line);
        });
    }
    void TearDown() override {
        engine::setLogSink(previousSink_);
        ScriptSceneTest::TearDown();
    }

    /// Taps through the scene on top, taking the first choice, until it says it has ended; false when it never does.
    template <class Scene> bool playThrough() {
        // The reference keeps the scene alive after its end has made the director leave it, so
        // hasEnded can still be asked.
        engine::RefPtr<Scene> scene(top<Scene>());
        if (!scene) return false;
        for (int tap = 0; tap < kMaxTaps; ++tap) {
            if (scene->hasEnded()) return true;
            if (ChoicePopup* popup = scene->getChoicePopup()) {
                // The popup must fade in before its button is tapped, and the later wait lets the
                // choice take effect.
                harness->stepSeconds(0.4f);
                harness->tapAt(harness->centreOf(*popup->getButton(1)));
                harness->stepSeconds(0.7f);
                continue;
            }
            tapScreen();
            harness->stepFrames(1);
        }
        return false;
    }

    std::vector<std::string> errors_;
    engine::LogSink previousSink_;
};

TEST_P(ShippedScriptsTest, EveryStoryFormatScriptReachesItsEndTakingTheFirstChoice) {
    std::vector<std::string> files;
    for (const char* folder : {"story", "special", "movie"})
        for (const std::string& file : scriptsIn(GetParam(), folder))
            files.push_back(file);
    // Only res must hold scripts; for res_en the list may be empty.
    if (GetParam() == "res") {
        EXPECT_FALSE(files.empty());
    }
    for (const std::string& file : files) {
        errors_.clear();
        harness->runScene(StoryScene::createScene("FILE", file));
        harness->stepFrames(1);
        EXPECT_TRUE(playThrough<StoryScene>()) << file;
        EXPECT_TRUE(errors_.empty()) << file << ": " << (errors_.empty() ? "" : errors_.front());
        // Lets the scene change begun by the ending finish before the next script is run.
        harness->stepSeconds(2.5f);
    }
}

TEST_P(ShippedScriptsTest, EveryTalkPatternReachesItsEndTakingTheFirstChoice) {
    for (const std::string& file : scriptsIn(GetParam(), "talk")) {
        const bool tutorial = file == "data/talk/tuto.csv";
        data().setTutorialNum(tutorial ? 1 : 0);
        const std::string name = std::filesystem::path(file).filename().string();
        // Makes the flow that names this talk file current, so the conversation runs with its own
        // flow. The tutorial file is left out and goes by the tutorial number instead.
        for (const auto& [id, flow] : data().flows)
            if (!tutorial && flow.getTalk() == name) data().setCurrentFlow(id);
        data().loadTalk(file);
        const int patterns = static_cast<int>(data().talks.size());
        EXPECT_GE(patterns, tutorial ? 1 : 3) << file;
        for (int pattern = 1; pattern <= patterns; ++pattern) {
            errors_.clear();
            // Reset for every pattern, so each starts from the same value whatever the one before
            // left.
            data().setTalkRecoveryTime(0);
            engine::Scene* room = engine::Scene::create();
            room->setName("Room");
            harness->runScene(room);
            engine::Scene* talk = TalkScene::createScene();
            // Set after createScene, so these values stand whatever it chose, and before
            // pushScene, which brings the scene up.
            data().setTalkPattern(pattern);
            data().setTalkIndex(1);
            engine::Director::getInstance().pushScene(talk);
            harness->stepFrames(2);
            EXPECT_TRUE(playThrough<TalkScene>()) << file << " pattern " << pattern;
            EXPECT_TRUE(errors_.empty()) << file << ": " << (errors_.empty() ? "" : errors_.front());
            harness->stepSeconds(2.5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ShippedScriptsTest, ::testing::Values("res", "res_en"));
