// Sharing from the room through the desktop host: the layer with its
// screenshot, posts that close it and start a fever, cancels and failures
// that keep it, and answers that arrive after it has gone.

#include <filesystem>
#include <fstream>

#include "engine/platform/FileUtils.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/scene/RenderTexture.h"
#include "engine/ui/DialogLayer.h"
#include "game/app/MessageDialogs.h"
#include "game/share/NativeLauncher.h"
#include "game/share/ShareLayer.h"
#include "game/state/EventNames.h"
#include "tests/share/ShareTestFixture.h"

namespace {

using desktop::ShareAnswer;

// Each test begins in the room after the tutorial, with no share layer open. The screenshot is
// really rendered and saved by a worker, so a tap on a share button has its effect some frames
// later, and the tests go through the fixture's wait helpers.
class ShareLayerTest : public ShareTest {
protected:
    void SetUp() override {
        // The base fixture goes first, so that the renderer and the host bridge are installed
        // before the room is entered.
        ShareTest::SetUp();
        startAfterTutorial();
        enterRoom();
    }
};

TEST_F(ShareLayerTest, TheLayerShowsTheRoomsScreenshotAtItsMarkAndLogsItsScreen) {
    ShareLayer* layer = openShareLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 10000);
    EXPECT_EQ(layer->getMainView()->getName(), "ShareLayer");
    engine::RenderTexture* shot = DataManager::getInstance().getScreenShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getParent(), layer->getMainView()->findNode("Bg"));
    EXPECT_FLOAT_EQ(shot->getScale(), 0.4f);
    // The two positions can be compared directly because the screenshot and the mark are both
    // children of Bg and so share its coordinates.
    EXPECT_EQ(shot->getPosition(), layer->getMainView()->findNode("Bg/SSPosition")->getPosition());
    // The capture holds the room, not a blank picture.
    const auto& pixels = shot->getImage().pixels;
    // An all-zero capture has as many zeros as it has entries and fails here. So does an empty
    // buffer, as zero then equals zero.
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), 0), static_cast<long>(pixels.size()));
    bool logged = false;
    for (const auto& entry : analytics().entries)
        logged |= entry.kind == "screen" && entry.label == "10ShareLayer";
    EXPECT_TRUE(logged);
}

TEST_F(ShareLayerTest, AFacebookPostClosesTheLayerAndStartsAFeverOnlyWhileFeversAreLeft) {
    // The layer must close in both rounds, but the fever event may come only in the first: with 2
    // fevers left the post starts one, with 0 it does not.
    for (int fevers : {2, 0}) {
        SCOPED_TRACE(fevers);
        data().setFeverCnt(fevers);
        harness->clearPosted();
        openShareLayer();
        answers.push_back(ShareAnswer::Posted);
        tapShareButton("FbBtn");
        EXPECT_EQ(shareLayer(), nullptr);
        EXPECT_EQ(harness->wasPosted(event_names::kFever), fevers > 0);
        EXPECT_EQ(engine::EventDispatcher::getInstance().listenerCount(event_names::kFacebookResult), 0u);
    }
    // The list of asked services is not cleared between the rounds, so it holds one entry for each
    // of the two posts.
    EXPECT_EQ(asked, (std::vector<std::string>{"facebook", "facebook"}));
    // What the host got: title, the English text with the short link, the store link, the picture.
    const std::vector<std::string> records = shareRecords();
    ASSERT_EQ(records.size(), 2u);
    const std::string record = readFile(records.back());
    EXPECT_NE(record.find("service: facebook"), std::string::npos) << record;
    EXPECT_NE(record.find("link: https://"), std::string::npos) << record;
    EXPECT_EQ(record.find("##STORE_URL##"), std::string::npos) << record;
    // The picture lies beside its record under the same name, so changing .txt to .png gives its
    // path.
    std::filesystem::path picture = records.back();
    picture.replace_extension(".png");
    EXPECT_TRUE(std::filesystem::is_regular_file(picture)) << "the screenshot travels with the post";
}

TEST_F(ShareLayerTest, TheDesktopAsksInTheGamesDialogInItsLanguageAndItsDefaultPostedStartsAFever) {
    struct Asked {
        const char* language;
        const char* title;
        std::vector<std::string> buttons;
    };
    const Asked cases[] = {
        {"en", "Share to Facebook", {"Posted", "Cancelled", "Failed"}},
        {"ja", "Facebookへの投稿", {"投稿した", "やめた", "失敗した"}},
    };
    // The desktop host as the game runs it: no fixed answer, the game's own dialog asks.
    desktop::DesktopSharingOptions options;
    options.sharesDirectory = engine::FileUtils::getInstance().getWritablePath() + "shares/";
    options.ask = &desktop::DesktopSharing::askInDialog;
    // This registration takes over from the sharing set up by the fixture, whose ask function
    // would have answered from the queue without showing a dialog.
    desktop::DesktopSharing::registerOn(*bridge, std::make_shared<desktop::DesktopSharing>(std::move(options)));
    // The fixture's presenter only records boxes, so it is removed before the game's own dialogs
    // are installed.
    engine::MessageBox::setPresenter({});
    installMessageDialogs();
    for (const Asked& asked : cases) {
        SCOPED_TRACE(asked.language);
        useLanguage(asked.language);
        data().setFeverCnt(2);
        harness->clearPosted();
        openShareLayer();
        harness->tapAt(testing_support::SceneHarness::centreOf(*shareLayer()->getMainView()->findNode("Bg/FbBtn")));
        // The fixture's waitForAnswer is no use here: it watches the fixture's list of asked
        // services, which this host never fills. The loop finishes the screenshot's save before
        // each frame and gives up after 60 frames, which the assertion below then reports.
        for (int frame = 0; frame < 60 && !engine::DialogLayer::getTopmost(); ++frame) {
            waitForSaves();
            harness->stepFrames(1);
        }
        engine::DialogLayer* dialog = engine::DialogLayer::getTopmost();
        ASSERT_NE(dialog, nullptr) << "no dialog asked how the share went";
        EXPECT_EQ(dialog->getRequest().title, asked.title);
        // A ## left in the message would mean that a placeholder was not filled in.
        EXPECT_EQ(dialog->getRequest().message.find("##"), std::string::npos) << dialog->getRequest().message;
        EXPECT_NE(dialog->getRequest().message.find("Facebook"), std::string::npos) << dialog->getRequest().message;
        EXPECT_EQ(dialog->getRequest().buttons, asked.buttons);
        EXPECT_NE(shareLayer(), nullptr) << "the layer waits for the answer";
        // The test queues no answer, so the fever expected below can only come from the default
        // button counting as posted.
        dialog->pressDefault();
        harness->stepFrames(30);
        EXPECT_EQ(shareLayer(), nullptr);
        EXPECT_TRUE(harness->wasPosted(event_names::kFever));
    }
    // ShareTest's TearDown resets the presenter but not the backend, so the backend is cleared
    // here before another test runs in the same process.
    engine::MessageBox::setBackend({});
}

TEST_F(ShareLayerTest, ACancelOrFailureKeepsTheLayerAndTheNextShareStillWorks) {
    data().setFeverCnt(1);
    openShareLayer();
    // The four answers are used up from the front, one per tap: Twitter cancelled, Facebook
    // failed, Twitter failed, Twitter posted. The order matters, because the two failures differ
    // in whether a box appears.
    answers = {ShareAnswer::Cancelled, ShareAnswer::Failed, ShareAnswer::Failed, ShareAnswer::Posted};
    tapShareButton("TwBtn");
    ASSERT_NE(shareLayer(), nullptr);
    EXPECT_TRUE(boxes.empty()) << "a cancel says nothing";
    tapShareButton("FbBtn");
    ASSERT_NE(shareLayer(), nullptr);
    EXPECT_TRUE(boxes.empty()) << "a Facebook failure says nothing";
    tapShareButton("TwBtn");
    ASSERT_NE(shareLayer(), nullptr);
    // Comparing the whole list also proves that the cancel and the Facebook failure before it
    // added no box.
    EXPECT_EQ(boxes, (std::vector<Box>{{"シェアできません", "Twitter公式アプリをインストールしてください。"}}));
    EXPECT_FALSE(harness->wasPosted(event_names::kFever));
    tapShareButton("TwBtn");
    EXPECT_EQ(shareLayer(), nullptr);
    EXPECT_TRUE(harness->wasPosted(event_names::kFever));
    EXPECT_EQ(asked.size(), 4u);
}

TEST_F(ShareLayerTest, APostThatCannotBeWrittenSaysSoInItsLanguageInsteadOfAskingForTheOfficialApp) {
    data().setFeverCnt(1);
    // A file where the shares folder should be: nothing can be written there, as on a full or read-only disk.
    const std::string folder = engine::FileUtils::getInstance().getWritablePath() + "shares";
    // The temporary stream creates the file and closes it at the end of this statement, so the
    // name is taken by a plain file before the share tries to use it as a folder.
    std::ofstream(folder) << "in the way";
    openShareLayer();
    // The layer is opened once and stays open through all four failures, so the message has to be
    // looked up when the share fails and not when the layer opens.
    for (const auto& [language, title] : {std::pair{"en", "Sharing failed"}, std::pair{"ja", "共有できません"}}) {
        useLanguage(language);
        for (const char* button : {"TwBtn", "FbBtn"}) {
            SCOPED_TRACE(std::string(language) + " " + button);
            // waitForMessageBox returns as soon as the list holds a box, so one left from the
            // previous round would end the wait too early.
            boxes.clear();
            // The button is tapped directly because tapShareButton waits for the host to ask, and
            // that never happens when the post cannot be written.
            harness->tapAt(testing_support::SceneHarness::centreOf(
                *shareLayer()->getMainView()->findNode(std::string("Bg/") + button)));
            waitForMessageBox();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes.front().message.find(folder), std::string::npos) << boxes.front().message;
            EXPECT_EQ(boxes.front().message.find("##"), std::string::npos) << boxes.front().message;
            EXPECT_EQ(boxes.front().title, title);
            EXPECT_NE(shareLayer(), nullptr);
        }
    }
    EXPECT_TRUE(asked.empty()) << "nothing was posted, so nobody is asked how it went";
    EXPECT_FALSE(harness->wasPosted(event_names::kFever));
}

TEST_F(ShareLayerTest, CloseDismissesThroughOutAndALateAnswerOnlyStartsTheFever) {
    data().setFeverCnt(1);
    ShareLayer* layer = openShareLayer();
    ASSERT_NE(layer, nullptr);
    // The post is sent; the player closes the layer before the host answers.
    answers.push_back(ShareAnswer::Posted);
    // A direct tap leaves the share pending, whereas tapShareButton would wait for its answer
    // before the layer could be closed.
    harness->tapAt(testing_support::SceneHarness::centreOf(*layer->getMainView()->findNode("Bg/TwBtn")));
    tapShareButton("CloseBtn");
    EXPECT_TRUE(layer->isDismissing());
    advance(1.0f);
    EXPECT_EQ(shareLayer(), nullptr) << "Out has played and the layer has left";
    // The host may already have asked while the second above went by. The helper compares counts,
    // so it accepts an answer that came before the call and does not wait for another.
    waitForAnswer();
    EXPECT_TRUE(harness->wasPosted(event_names::kFever));
    EXPECT_EQ(engine::EventDispatcher::getInstance().listenerCount(event_names::kTwitterResult), 0u);
}

TEST_F(ShareLayerTest, TheDesktopsEscapeClosesTheLayerAsItsCloseButtonDoes) {
    ShareLayer* layer = openShareLayer();
    ASSERT_NE(layer, nullptr);
    // The back command is sent as an event, without a key press, and must start the same dismissal
    // as the close button.
    engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
    EXPECT_TRUE(layer->isDismissing());
    engine::EventDispatcher::getInstance().dispatchCustomEvent(
        engine::key_commands::kBack); // a second press is ignored
    advance(1.0f);
    EXPECT_EQ(shareLayer(), nullptr);
    EXPECT_FALSE(harness->wasPosted(event_names::kFever));
}

TEST_F(ShareLayerTest, TapsBesideThePanelNeverReachTheRoom) {
    openShareLayer();
    // Beside the panel: over the room's talk button and over a bubble's place.
    for (engine::Vec2 point : {engine::Vec2{375, 40}, engine::Vec2{40, 700}}) {
        harness->tapAt(point);
        harness->stepFrames(2);
        ASSERT_NE(shareLayer(), nullptr);
        // One scene on the stack means that the tap did not open another scene over the room.
        EXPECT_EQ(engine::Director::getInstance().getSceneCount(), 1u);
    }
}

} // namespace
