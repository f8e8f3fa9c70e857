/*
 * Runs the share tests against the real desktop sharing code, with its outer ends replaced by
 * queues and lists. A tap leads to a screenshot saved by a worker, then to the host asking how the
 * share went; the ask function notes the service and replies from the queued answers, so a test
 * queues them before it taps. The wait helpers alternate between finishing the save and stepping a
 * frame until the lists show progress. What SetUp installs globally points into the fixture, so
 * TearDown has to take it out before the objects go.
 */
#include "tests/share/ShareTestFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/host/HostBridge.h"
#include "engine/host/HostCallbacks.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/Director.h"
#include "game/app/HostClasses.h"
#include "game/app/LanguageManager.h"
#include "game/share/ShareLayer.h"

void ShareTest::SetUp() {
    RoomTest::SetUp();
    // Device, renderer and capture are each built on the one before, so they are created in this
    // order and released in the reverse one.
    device_ = engine::RenderDevice::createHeadless(750, 1334);
    renderer_ = std::make_unique<engine::SceneRenderer>(*device_);
    capture_ = std::make_unique<engine::SceneCapture>(*renderer_);
    engine::RenderTextureBackend::install(capture_.get());
    engine::MessageBox::setPresenter([this](const std::string& message, const std::string& title) {
        boxes.push_back({message, title});
    });

    desktop::DesktopSharingOptions options;
    options.sharesDirectory = engine::FileUtils::getInstance().getWritablePath() + "shares/";
    options.picturesDirectory = pictures.path() + "/";
    options.ask = [this](const std::string& service, std::function<void(desktop::ShareAnswer)> answered) {
        asked.push_back(service);
        // With nothing queued the share counts as cancelled, so a test that forgets its answer
        // gets a reply instead of waiting for one.
        if (answers.empty()) return answered(desktop::ShareAnswer::Cancelled);
        const desktop::ShareAnswer answer = answers.front();
        // The answer leaves the queue before it is delivered, so a share started from inside the
        // callback would get the next one.
        answers.pop_front();
        answered(answer);
    };
    desktop::DesktopSharing::registerOn(*bridge, std::make_shared<desktop::DesktopSharing>(std::move(options)));
    engine::HostBridge::install(bridge);
}

void ShareTest::TearDown() {
    // The bridge goes first, so the texts reloaded below no longer follow a language that a test
    // made the host report.
    engine::HostBridge::install(nullptr);
    // The texts of the language the process starts in, for whatever runs next in it.
    if (languageChanged_) LanguageManager::getInstance().load();
    engine::HostCallbacks::getInstance().removeAll();
    engine::MessageBox::setPresenter({});
    // The worker may still be writing a screenshot, and it must finish before the capture it
    // belongs to is destroyed.
    capture_->waitForSaves();
    RoomTest::TearDown();
    // The backend holds a plain pointer to the capture, so it is cleared before the capture is
    // released.
    engine::RenderTextureBackend::install(nullptr);
    capture_.reset();
    renderer_.reset();
    device_.reset();
}

void ShareTest::useLanguage(const std::string& code) {
    bridge->registerStaticMethod(std::string(host_class::kAppActivity), "getCurrentLanguage", "()Ljava/lang/String;",
                                 [code](auto) { return engine::HostValue(code); });
    LanguageManager::getInstance().load();
    languageChanged_ = true;
}

ShareLayer* ShareTest::shareLayer() const {
    for (engine::Node* child : view()->getChildren())
        if (auto* layer = dynamic_cast<ShareLayer*>(child)) return layer;
    return nullptr;
}

ShareLayer* ShareTest::openShareLayer() {
    engine::Node* button = node("Right/ShareBtn");
    // A fatal assertion returns without a value and cannot be used in a function that returns a
    // pointer, so this one only records the failure and the tap is guarded separately.
    EXPECT_NE(button, nullptr);
    if (button) harness->tapAt(testing_support::SceneHarness::centreOf(*button));
    advance(0.5f);
    return shareLayer();
}

void ShareTest::tapShareButton(const std::string& name) {
    ShareLayer* layer = shareLayer();
    ASSERT_NE(layer, nullptr);
    engine::Node* button = layer->getMainView()->findNode("Bg/" + name);
    ASSERT_NE(button, nullptr) << name;
    harness->tapAt(testing_support::SceneHarness::centreOf(*button));
    // Closing sends no share, so waiting for an answer after it would fail.
    if (name != "CloseBtn") waitForAnswer();
}

void ShareTest::waitForAnswer() {
    // The picture is written on a worker; the host answers on the frame after the share.
    for (int frame = 0; frame < 10 && asked.size() == answeredBefore_; ++frame) {
        capture_->waitForSaves();
        harness->stepFrames(1);
    }
    ASSERT_GT(asked.size(), answeredBefore_) << "the host was never asked";
    answeredBefore_ = asked.size();
    // Two more frames let the game act on the answer before the test looks at the result.
    harness->stepFrames(2);
}

void ShareTest::waitForMessageBox() {
    for (int frame = 0; frame < 10 && boxes.empty(); ++frame) {
        capture_->waitForSaves();
        harness->stepFrames(1);
    }
    ASSERT_FALSE(boxes.empty()) << "no message box was shown";
    harness->stepFrames(2);
}

std::vector<std::string> ShareTest::shareRecords() const {
    std::vector<std::string> records;
    const std::string folder = engine::FileUtils::getInstance().getWritablePath() + "shares";
    if (!std::filesystem::is_directory(folder)) return records;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".txt") records.push_back(entry.path().string());
    // The directory is listed in no fixed order, so the paths are sorted. That puts the oldest
    // first as long as the file names sort by age.
    std::sort(records.begin(), records.end());
    return records;
}

std::string ShareTest::readFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string, so a missing file shows up as a failed
    // comparison.
    text << file.rdbuf();
    return text.str();
}
