// The first scene against the real development server: a package that comes
// whole, one already current, files that keep failing, and where the tap leads.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <picojson.h>

#include "engine/host/Device.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/DialogLayer.h"
#include "engine/ui/Sprite.h"
#include "game/app/LanguageManager.h"
#include "game/app/MessageDialogs.h"
#include "game/app/ServerConfig.h"
#include "game/download/DownloadScene.h"
#include "game/download/PackageSearchPaths.h"
#include "game/room/MainScene.h"
#include "game/room/TutorialLayer.h"
#include "game/script/ChoicePopup.h"
#include "game/script/NameEntryLayer.h"
#include "game/script/StoryScene.h"
#include "game/state/DataManager.h"
#include "tests/ads/AdsTestFixture.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/PackageManifestWriter.h"

namespace {

namespace fs = std::filesystem;
using Code = engine::AssetDownloadEventCode;

// Each test gets its own copy of the package in a temporary folder, so it can rewrite manifests or
// add files without touching the sources. The usual order is to prepare the package, start the
// server, enter the scene, then step frames until the recorded events or message boxes show how
// the update ended. Engine and game settings are process-wide, so SetUp and TearDown install and
// restore them around each test. Replacing the harness in the middle of a test stands for a new
// launch: the old scene goes, while downloaded files and recorded events stay.
class DownloadSceneTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        engine::FileUtils::getInstance().setResourceRoot(testing_support::sourcePath("content"));
        engine::AudioEngine::install(audio);
        // Boxes are kept as "title: message" instead of being shown, so a failed update becomes a
        // condition that tests can wait for and compare.
        engine::MessageBox::setPresenter(
            [this](const std::string& message, const std::string& title) { boxes.push_back(title + ": " + message); });
        // The count is static and would otherwise carry over from an earlier test, changing how
        // many retries this one sees.
        DownloadScene::resetRetryCount();
        fs::copy(testing_support::sourcePath("content/package"), package_.path() + "package",
                 fs::copy_options::recursive);
    }
    void TearDown() override {
        // An update a test leaves running ends on a later test's frame, which must not reach this one.
        engine::EventDispatcher::getInstance().removeEventListenersForOwner(this);
        if (server_) server_->stop();
        engine::Device::setLanguageCode("");
        ServerConfig::setServerUrl(ServerConfig::DevelopmentServerUrl);
        engine::MessageBox::setPresenter({});
        AdsTest::TearDown();
        engine::AudioEngine::install(nullptr);
    }

    // Starts a server on the copied package, replacing one that is already held. The game's
    // address is set only after the start has succeeded, because the base URL belongs to the
    // running server. A failed ASSERT leaves just this helper, not the calling test.
    void startServer() {
        server_.emplace(devserver::DevServerSettings{.port = 0,
                                                     .databasePath = package_.path() + "accounts.sqlite",
                                                     .packageFolder = package_.path() + "package"});
        ASSERT_TRUE(server_->start());
        ServerConfig::setServerUrl(server_->getBaseUrl());
    }
    /// The served manifest names one more file, which the server does not have.
    void announceMissingFile() {
        const std::string path = package_.path() + "package/package.manifest";
        std::ifstream in(path);
        picojson::value manifest;
        in >> manifest;
        // The picojson getters return references, so the entry goes straight into the parsed
        // manifest. No file is created beside it, which is what makes this one asset fail while
        // the others can still be fetched.
        manifest.get<picojson::object>()["assets"].get<picojson::object>()["data/never.bin"] =
            picojson::value(picojson::object{{"md5", picojson::value("00000000000000000000000000000000")},
                                             {"size", picojson::value(4.0)}});
        std::ofstream(path) << manifest.serialize();
    }

    /// Puts `text` into the served package at `relative` and rewrites its manifests for `version`.
    void addToPackage(const std::string& relative, const std::string& text, const std::string& version) {
        const fs::path path = fs::path(package_.path() + "package") / relative;
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the manifest writer goes over the folder.
        std::ofstream(path, std::ios::binary) << text;
        std::string error;
        ASSERT_TRUE(devserver::PackageManifestWriter::write(
            {.folder = package_.path() + "package", .version = version, .packageUrl = "http://127.0.0.1:1/package/"},
            error))
            << error;
    }

    /// Runs a new download scene and records its downloader's events (after the scene has handled each).
    DownloadScene* enter() {
        engine::Scene* scene = DownloadScene::createScene();
        // The created scene is only a wrapper; its first child is the DownloadScene that the tests
        // look at.
        scene_ = dynamic_cast<DownloadScene*>(scene->getChildren().front());
        harness->runScene(scene);
        if (engine::AssetDownloader* downloader = scene_->getDownloader()) {
            // Registered after the scene has run, so the scene's own listener comes first and
            // label() below reads the text already updated for this event. The fixture is the
            // owner, which lets TearDown remove the listener even when the scene is long gone.
            downloader->addEventListener(
                [this](const engine::AssetDownloadEvent& event) {
                    events.push_back(event.code);
                    // events and eventTimes grow together, so the same index in both belongs to
                    // one event.
                    eventTimes.push_back(frameSeconds_);
                    if (event.code == Code::Progress) progressLabels.emplace_back(event.assetId, label());
                },
                this);
        }
        return scene_;
    }
    std::string label() const {
        auto* text = dynamic_cast<engine::Text*>(scene_->getMainView()->findNode("ProgressLabel"));
        return text ? text->getString() : "(none)";
    }
    /// Frames (game time) with real time for the network, until `done`.
    bool stepUntil(const std::function<bool()>& done) {
        // The wait ends only when the condition holds, so callers that may meet a failure also
        // accept a message box. The condition runs at least twice and must have no side effects.
        while (!done()) {
            harness->stepFrames(1);
            // Added after the frame has run, so an event is stamped with the time before its
            // frame. The shift is the same for each event and cancels out when two times are
            // subtracted. Frames stepped directly on the harness are not counted.
            frameSeconds_ += testing_support::SceneHarness::kFrameSeconds;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return done();
    }
    // Looks at everything recorded since events was last cleared. A test that enters a second
    // scene must clear events first, or the success of the earlier one ends the wait at once.
    bool succeeded() const {
        return std::count(events.begin(), events.end(), Code::UpdateFinished) +
                   std::count(events.begin(), events.end(), Code::AlreadyUpToDate) >
               0;
    }
    void tapScreen() { harness->tapAt({375, 667}); }
    /// The scene coming in through the white fade, or null.
    engine::Node* incoming() const {
        // A scene change is recognised by the fade being the scene drawn at the moment, so this
        // gives null both before a tap has led anywhere and after the fade is over.
        auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance().getDrawnScene());
        if (!fade || fade->getIncomingScene()->getChildren().empty()) return nullptr;
        return fade->getIncomingScene()->getChildren().front();
    }

    // Shared with the engine, so a test can read the recorded playbacks while the game plays
    // through the same object.
    std::shared_ptr<engine::RecordingAudioEngine> audio = std::make_shared<engine::RecordingAudioEngine>();
    std::vector<std::string> boxes;
    std::vector<Code> events;
    std::vector<double> eventTimes;
    // Pairs of asset id and the label text as it stood when that progress event arrived.
    std::vector<std::pair<std::string, std::string>> progressLabels;

    // Declared before the server, so it is destroyed after it: the folder with the database and
    // the package outlives the server using it.
    testing_support::TemporaryFolder package_;
    std::optional<devserver::DevServer> server_;

private:
    // Not owned. It points to the scene of the latest enter() and is valid only until the harness
    // is replaced or that scene goes.
    DownloadScene* scene_ = nullptr;
    double frameSeconds_ = 0;
};

TEST_F(DownloadSceneTest, TheFigureKeepsHisFaceWhileHeBlinks) {
    startServer();
    engine::Node* head = enter()->getMainView()->findNode("Chara/Figure/head");
    ASSERT_NE(dynamic_cast<engine::Sprite*>(head), nullptr);
    int framesBlinking = 0;
    // One loop of "stay" and a little more.
    for (int frame = 0; frame < 200; ++frame) {
        harness->stepFrames(1);
        // The head must keep its open-eyed texture on each frame; the blink is a child node drawn
        // over it, not a change of texture.
        EXPECT_EQ(dynamic_cast<engine::Sprite*>(head)->getTextureFile(), "images/character/chara00/head_normal.png")
            << "frame " << frame;
        if (engine::Node* blink = head->findNode("blink"); blink && blink->isVisible()) ++framesBlinking;
    }
    EXPECT_GT(framesBlinking, 0) << "the closed eyes show over the open ones";
    // The update ends before the scene does, as in every other case here.
    ASSERT_TRUE(stepUntil([&] { return succeeded() || !boxes.empty(); }));
}

TEST_F(DownloadSceneTest, AFreshInstallDownloadsThePackageThenAnUpToDateOneSucceedsAtOnce) {
    startServer();
    // A step other than 0 puts the game inside the tutorial, which the interstitial check further
    // down relies on.
    DataManager::getInstance().setTutorialNum(1);
    DownloadScene* scene = enter();
    EXPECT_FALSE(scene->getTapCatcher()->isTouchEnabled());
    ASSERT_TRUE(stepUntil([&] { return succeeded() || !boxes.empty(); }));
    EXPECT_EQ(events.back(), Code::UpdateFinished);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(label(), "100%");
    EXPECT_EQ(scene->getDownloadTimeline()->getCurrentAnimationName(), "comp");
    EXPECT_TRUE(scene->getDownloadTimeline()->isLooping());
    EXPECT_TRUE(scene->getTapCatcher()->isTouchEnabled());
    // The version and manifest files blank the label; the package's files show their percentage.
    bool sawPackageProgress = false;
    for (const auto& [asset, shown] : progressLabels) {
        // The version and manifest files are reported through the same progress event as the
        // package's assets, so only the asset id tells them apart.
        const bool manifestFile =
            asset == engine::AssetDownloader::VersionFileId || asset == engine::AssetDownloader::ManifestFileId;
        if (manifestFile) {
            EXPECT_EQ(shown, "") << asset;
        } else {
            sawPackageProgress = true;
            EXPECT_EQ(shown.back(), '%') << asset;
        }
    }
    EXPECT_TRUE(sawPackageProgress);
    // The package's files are where the game reads them.
    EXPECT_EQ(engine::FileUtils::getInstance().fullPathForFilename("images/still/1.png"),
              scene->getDownloader()->getPackagePath() + "images/still/1.png");
    // The voices of the title, the second one 3 s later.
    harness->stepSeconds(3.1f);
    // Just over 3 s have passed, enough for the delayed second voice. Other playbacks are ignored,
    // so music or effects do not disturb the count.
    int titleVoices = 0;
    for (const auto& playback : audio->playbacks())
        if (playback.path == "sounds/voice/title_01.mp3" || playback.path == "sounds/voice/0002.mp3") ++titleVoices;
    EXPECT_EQ(titleVoices, 2);
    EXPECT_TRUE(callsOf("showInterstitialView").empty()) << "no interstitial during the tutorial";

    // The next launch finds the package current.
    events.clear();
    DataManager::getInstance().setTutorialNum(0);
    // Drops the first scene but keeps the writable folder, so the second scene finds the
    // downloaded package and has nothing to fetch.
    harness.emplace();
    enter();
    ASSERT_TRUE(stepUntil([&] { return succeeded(); }));
    EXPECT_EQ(events.back(), Code::AlreadyUpToDate);
    EXPECT_EQ(label(), "100%");
    harness->stepSeconds(0.5f);
    EXPECT_EQ(callsOf("showInterstitialView").size(), 1u) << "after the tutorial the maker's interstitial follows";
}

TEST_F(DownloadSceneTest, FailedFilesRetrySpacedOutFourTimesThenTheMessageBoxShows) {
    announceMissingFile();
    startServer();
    enter();
    ASSERT_TRUE(stepUntil([&] { return !boxes.empty(); }));
    // Five failures are the first attempt and its four retries; the box comes only after the last.
    ASSERT_EQ(std::count(events.begin(), events.end(), Code::UpdateFailed), 5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], LanguageManager::getString("title_failure_purchase") + ": " +
                            LanguageManager::getString("messeage_download"));
    // The count is back at 0 once the box has shown, so a later update starts with its full number
    // of retries.
    EXPECT_EQ(DownloadScene::getRetryCount(), 0);
    // The game goes on with its installed content alone.
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(), std::vector<std::string>{"res"});
    EXPECT_EQ(engine::FileUtils::getInstance().fullPathForFilename("images/still/1.png"),
              testing_support::sourcePath("content") + "/res/images/still/1.png");
    // Each retry waits twice as long as the one before: 1, 2, 4, 8 s of game time.
    std::vector<double> failures;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i] == Code::UpdateFailed) failures.push_back(eventTimes[i]);
    // Retry i must come at least 2^(i-1) s after the failure before it: for i = 3 that is 1 << 2 =
    // 4 s, so a gap of 3.95 s or more passes. The 0.05 s allows for time advancing in whole
    // frames.
    for (std::size_t i = 1; i < failures.size(); ++i)
        EXPECT_GE(failures[i] - failures[i - 1], double(1 << (i - 1)) - 0.05) << "retry " << i;
    // A tap leads nowhere.
    tapScreen();
    harness->stepFrames(1);
    EXPECT_EQ(incoming(), nullptr);
}

TEST_F(DownloadSceneTest, AVersionThatBreaksTheContentRulesIsRefusedAndTheInstalledContentStays) {
    const struct {
        const char* what;
        const char* file;
        const char* text;
        const char* problem;
    } cases[] = {
        {"a chapter whose lines loop", "data/story/story_01.csv", "1\t\tA\t2\n2\t\tB\t1\n",
         "package/data/story/story_01.csv:1: script-end:"},
        {"a room without its nodes", "scene/MainScene.json", R"({ "root": { "name": "MainScene" } })",
         "package/scene/MainScene.json: layout-contract: has no node"},
    };
    const std::string installed = testing_support::sourcePath("content") + "/res/";
    engine::FileUtils& files = engine::FileUtils::getInstance();
    int version = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so a message logged for the first cannot satisfy the check
        // of the second.
        testing_support::LogCapture log;
        // Each case gets a higher version, 1.1.1 and then 1.1.2, with manifests that list the
        // broken file correctly. The download itself can therefore succeed, and the refusal comes
        // from the content.
        addToPackage(c.file, c.text, "1.1." + std::to_string(version++));
        startServer();
        harness.emplace();
        events.clear();
        boxes.clear();
        DownloadScene* scene = enter();
        ASSERT_TRUE(stepUntil([&] { return succeeded() || !boxes.empty(); }));
        EXPECT_FALSE(succeeded());
        EXPECT_EQ(std::count(events.begin(), events.end(), Code::UpdateFailed), 5) << "refused like a failed file";
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(log.contains(c.problem)) << c.problem;
        EXPECT_EQ(scene->getDownloader()->getPackagePath(), "") << "no version of the package is used";
        EXPECT_EQ(files.getSearchPaths(), std::vector<std::string>{"res"});
        EXPECT_EQ(files.fullPathForFilename(c.file), installed + c.file);
        // Taken out again so that the manifest written for the next case lists only that case's
        // broken file.
        fs::remove(package_.path() + "package/" + c.file);
        server_->stop();
        server_.reset();
    }
}

TEST_F(DownloadSceneTest, AFailedDownloadSaysSoInTheGamesDialogAndItsButtonTriesAgain) {
    // The game's own dialog, as the application installs it, instead of the recording presenter.
    engine::MessageBox::setPresenter({});
    installMessageDialogs();
    // Nothing answers at this address, so the update fails through all its retries before the
    // dialog appears.
    ServerConfig::setServerUrl("http://127.0.0.1:1");
    DownloadScene* scene = enter();
    ASSERT_TRUE(stepUntil([] { return engine::DialogLayer::getTopmost() != nullptr; })) << "no dialog came up";
    engine::DialogLayer* dialog = engine::DialogLayer::getTopmost();
    EXPECT_EQ(dialog->getRequest().title, LanguageManager::getString("title_failure_purchase"));
    EXPECT_EQ(dialog->getRequest().message, LanguageManager::getString("messeage_download"));
    EXPECT_EQ(dialog->getRequest().buttons,
              std::vector<std::string>{LanguageManager::getString("button_retry_download")});
    EXPECT_FALSE(scene->getTapCatcher()->isTouchEnabled());

    // The server is back: the dialog's one button starts the update again, and it succeeds.
    startServer();
    // The server came up at a new address after the scene was built, so the retry succeeds only if
    // it uses the address set now and not the one the first attempts used.
    harness->tapAt(testing_support::SceneHarness::centreOf(*dialog->getButton(0)));
    ASSERT_TRUE(stepUntil([&] { return scene->getTapCatcher()->isTouchEnabled(); })) << "the retry did not succeed";
    EXPECT_EQ(label(), "100%");
    EXPECT_EQ(engine::DialogLayer::getTopmost(), nullptr);
    // The fixture's own TearDown resets the presenter but not the backend, so the dialogs are
    // removed here.
    engine::MessageBox::setBackend({});
}

// Reads the file byte for byte, whitespace included, in binary mode so that images compare
// exactly. A file that cannot be opened gives an empty string.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(DownloadSceneTest, TheDownloadedFilesComeFirstAndEnglishPlayersGetThePackagesEnglishOnes) {
    // A file in both folders of the package, beside the real stills and English login voices.
    addToPackage("data/greeting.txt", "おはよう", "1.1.1");
    addToPackage("res_en/data/greeting.txt", "good morning", "1.1.1");
    startServer();
    const std::string installed = testing_support::sourcePath("content") + "/";
    const std::string packageSource = testing_support::sourcePath("content/package") + "/";
    const struct {
        const char* language;
        std::vector<std::string> searchPaths; // as the application sets them at launch
        const char* greeting;
        // For "en" the expected login voice is the package path followed by
        // res_en/sounds/voice/login_01.mp3; for "ja" it is the installed content followed by
        // res/sounds/voice/login_01.mp3.
        std::string voiceFolder; // relative to the package folder in use, or to the installed content
        bool voicesDownloaded;
    } cases[] = {{"ja", {"res"}, "おはよう", "res/sounds/voice/", false},
                 {"en", {"res_en", "res"}, "good morning", "res_en/sounds/voice/", true}};
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // One writable folder per language, so the second language also starts without a downloaded
    // package. They live outside the loop because the last one is still in use after it.
    testing_support::TemporaryFolder writable[std::size(cases)];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.language);
        files.setWritablePath(writable[i].path());
        // Also removes the package folders that the previous case's download put in front.
        files.setSearchPaths(c.searchPaths);
        engine::Device::setLanguageCode(c.language);
        harness.emplace();
        events.clear();
        EXPECT_EQ(files.fullPathForFilename("images/still/1.png"), installed + "res/images/still/1.png")
            << "before the download the installed still";
        DownloadScene* scene = enter();
        ASSERT_TRUE(stepUntil([&] { return succeeded() || !boxes.empty(); }));
        ASSERT_EQ(events.back(), Code::UpdateFinished);
        const std::string package = scene->getDownloader()->getPackagePath();
        ASSERT_FALSE(package.empty());

        // The full-colour still the package brought is the one the game reads, in both languages.
        EXPECT_EQ(files.fullPathForFilename("images/still/1.png"), package + "images/still/1.png");
        const std::vector<std::uint8_t> still = files.getDataFromFile("images/still/1.png");
        EXPECT_EQ(std::string(still.begin(), still.end()), fileText(packageSource + "images/still/1.png"));
        // The two stills must differ, or the comparison above could not tell the downloaded one
        // from the installed one.
        EXPECT_NE(fileText(installed + "res/images/still/1.png"), fileText(packageSource + "images/still/1.png"));
        // The English greetings and album voices for English players; the installed Japanese ones otherwise.
        for (const char* voice : {"login_01.mp3", "login_40.mp3", "sp_voice_01.mp3", "voice_11c.mp3"})
            EXPECT_EQ(files.fullPathForFilename(std::string("sounds/voice/") + voice),
                      (c.voicesDownloaded ? package : installed) + c.voiceFolder + voice);
        // What the package does not bring stays the installed one of the player's language.
        EXPECT_EQ(files.fullPathForFilename("sounds/voice/title_01.mp3"),
                  installed + c.searchPaths.front() + "/sounds/voice/title_01.mp3");
        EXPECT_EQ(files.getStringFromFile("data/greeting.txt"), c.greeting);

        // The next launch finds the package current and uses it the same way.
        harness.emplace();
        events.clear();
        // The paths are set back as at a launch, so the package folders found afterwards can only
        // come from this second scene.
        files.setSearchPaths(c.searchPaths);
        enter();
        ASSERT_TRUE(stepUntil([&] { return succeeded(); }));
        ASSERT_EQ(events.back(), Code::AlreadyUpToDate);
        EXPECT_EQ(files.getStringFromFile("data/greeting.txt"), c.greeting);
        std::vector<std::string> expected = c.searchPaths;
        // Both insertions go to the front, so the later one wins: "en" ends as package res_en,
        // package, res_en, res, and "ja" as package, res.
        expected.insert(expected.begin(), package);
        if (c.voicesDownloaded) expected.insert(expected.begin(), package + "res_en/");
        EXPECT_EQ(files.getSearchPaths(), expected);
    }

    // A newer version replaces the English folder of the one before.
    addToPackage("res_en/data/greeting.txt", "good morning again", "1.1.2");
    // The server has been running since the start of the test and must now offer the rewritten
    // manifests. Language, search paths and writable folder are still those of the English case.
    harness.emplace();
    events.clear();
    DownloadScene* scene = enter();
    ASSERT_TRUE(stepUntil([&] { return succeeded() || !boxes.empty(); }));
    ASSERT_EQ(events.back(), Code::UpdateFinished);
    EXPECT_EQ(files.getStringFromFile("data/greeting.txt"), "good morning again");
    const std::string package = scene->getDownloader()->getPackagePath();
    EXPECT_EQ(package_search_paths::getLanguageFolder(), package + "res_en/");
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{package + "res_en/", package, "res_en", "res"}));
}

TEST_F(DownloadSceneTest, ASceneLeftMidUpdateStopsItAndHearsNothingMore) {
    startServer();
    // The extra reference keeps the downloader alive after its scene, so the test can still ask
    // whether it is busy.
    engine::RefPtr<engine::AssetDownloader> downloader(enter()->getDownloader());
    // Gone at once, before the update could end.
    harness.emplace();
    ASSERT_TRUE(stepUntil([&] { return !downloader->isBusy(); }));
    harness->stepFrames(2);
    // Either ending is accepted, since a quick update may finish before the cancellation reaches
    // it. What must not happen is a message box from a scene that is gone.
    EXPECT_TRUE(std::find(events.begin(), events.end(), Code::Cancelled) != events.end() || succeeded());
    EXPECT_TRUE(boxes.empty());
}

// The program may end right after the scene goes, with no frame left to hear the update's end:
// nothing of the update may stay behind (the sanitized build checks for leaks at exit).
TEST_F(DownloadSceneTest, AnUpdateLeftRunningWhenItsServerStopsAndItsSceneGoesLeavesNothingBehind) {
    startServer();
    enter();
    // Waits for the first event, so that the update has really begun before the server is taken
    // away.
    ASSERT_TRUE(stepUntil([&] { return !events.empty(); }));
    server_->stop();
    server_.reset();
    harness.emplace();
}

TEST_F(DownloadSceneTest, TheTapLeadsByTheGameStateOnlyOnceThePackageIsCurrent) {
    startServer();
    const struct {
        const char* name;
        int exp;
        bool inStory;
        bool story;
    } cases[] = {{"a new player", 0, false, true},
                 {"a chapter in progress", 120, true, true},
                 {"everyone else", 120, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the previous case's fade, so incoming() starts from null. The package stays
        // on disk: the first case downloads it, the later ones find it current.
        harness.emplace();
        events.clear();
        DataManager::getInstance().setExp(c.exp);
        DataManager::getInstance().setInStory(c.inStory);
        // The tutorial step goes with the expected target: 1 where the tap should open the story,
        // 0 where it should open the room.
        DataManager::getInstance().setTutorialNum(c.story ? 1 : 0);
        enter();
        tapScreen();
        harness->stepFrames(1);
        EXPECT_EQ(incoming(), nullptr) << "taps before success do nothing";
        ASSERT_TRUE(stepUntil([&] { return succeeded(); }));
        tapScreen();
        harness->stepFrames(1);
        engine::Node* next = incoming();
        ASSERT_NE(next, nullptr);
        if (c.story) {
            EXPECT_NE(dynamic_cast<StoryScene*>(next), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<MainScene*>(next), nullptr);
        }
    }
}

/// The first node of type T under `root`, depth first.
template <class T> T* findUnder(engine::Node* root) {
    // A null root is allowed and gives null, so callers can pass the running scene without
    // checking it first. The root itself counts as a match.
    if (!root) return nullptr;
    if (auto* found = dynamic_cast<T*>(root)) return found;
    for (engine::Node* child : root->getChildren())
        if (T* found = findUnder<T>(child)) return found;
    return nullptr;
}

TEST_F(DownloadSceneTest, ANewPlayerGoesFromTheDownloadThroughTheOpeningChapterIntoTheTutorial) {
    startServer();
    enter();
    ASSERT_TRUE(stepUntil([&] { return succeeded(); }));
    tapScreen();
    harness->stepSeconds(2.5f);
    ASSERT_NE(findUnder<StoryScene>(harness->getRunningScene()), nullptr) << "the opening chapter";
    bool named = false;
    // Plays the chapter by tapping until the room appears. Each round steps at least 0.7 s, so 400
    // rounds cover 280 s of game time; a chapter that gets stuck ends the loop and fails the
    // checks below.
    for (int tap = 0; tap < 400 && !findUnder<MainScene>(harness->getRunningScene()); ++tap) {
        engine::Scene* running = harness->getRunningScene();
        // The name is entered once. If the layer is still there on the next round, the flag sends
        // control on to the other branches instead of confirming again.
        if (auto* nameEntry = findUnder<NameEntryLayer>(running); nameEntry && !named) {
            nameEntry->getField()->setText("ミナ");
            nameEntry->confirm();
            named = true;
        } else if (StoryScene* story = findUnder<StoryScene>(running); story && story->getChoicePopup()) {
            EXPECT_EQ(findUnder<TutorialLayer>(running), nullptr) << "no tutorial layer over the opening's choice";
            harness->stepSeconds(0.4f);
            // Takes the second button, index 1. An ordinary screen tap is not used while choices
            // are up, since the chapter goes on through one of the buttons.
            harness->tapAt(testing_support::SceneHarness::centreOf(*story->getChoicePopup()->getButton(1)));
        } else {
            tapScreen();
        }
        harness->stepSeconds(0.7f);
    }
    EXPECT_TRUE(named);
    auto* room = findUnder<MainScene>(harness->getRunningScene());
    ASSERT_NE(room, nullptr) << "the chapter ends in the room";
    harness->stepSeconds(2.5f);
    auto* tutorial = findUnder<TutorialLayer>(harness->getRunningScene());
    ASSERT_NE(tutorial, nullptr) << "the room starts the tutorial";
    EXPECT_EQ(DataManager::getInstance().getTutorialNum(), 2) << "step 1 shown";
}

} // namespace
