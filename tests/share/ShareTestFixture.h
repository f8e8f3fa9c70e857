#pragma once
// The room on the desktop host's sharing, with a headless renderer so the
// screenshot is really captured and written: each share's answer is taken
// from `answers` (front first; an empty queue answers "cancelled"), message
// boxes are recorded, and shares and saved pictures land in the test's folder.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "desktop/host/DesktopSharing.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneCapture.h"
#include "engine/render/SceneRenderer.h"
#include "tests/room/RoomTestFixture.h"

class ShareLayer;

class ShareTest : public RoomTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The share layer over the room's main view, or null.
    ShareLayer* shareLayer() const;
    /// Taps the room's share button and lets the layer come in.
    ShareLayer* openShareLayer();
    /// Taps a button of the share layer ("TwBtn", "FbBtn", "CloseBtn"), then steps until the host has answered.
    void tapShareButton(const std::string& name);
    /// Steps frames, waiting for the screenshot's save between them, until the host has answered a share.
    void waitForAnswer();
    /// Steps frames, waiting for the screenshot's save between them, until a message box has been shown.
    void waitForMessageBox();
    /// Waits for the screenshot's background save.
    void waitForSaves() { capture_->waitForSaves(); }
    /// The host reports `code` ("ja", "en") as its language and the game's texts are read in it again.
    void useLanguage(const std::string& code);

    /// The text files written to the shares folder, oldest first.
    std::vector<std::string> shareRecords() const;
    static std::string readFile(const std::string& path);

    struct Box {
        std::string message;
        std::string title;
        bool operator==(const Box&) const = default;
    };
    std::shared_ptr<engine::InProcessHostBridge> bridge = std::make_shared<engine::InProcessHostBridge>();
    std::vector<Box> boxes;
    std::deque<desktop::ShareAnswer> answers;
    std::vector<std::string> asked;
    testing_support::TemporaryFolder pictures;

private:
    std::unique_ptr<engine::RenderDevice> device_;
    std::unique_ptr<engine::SceneRenderer> renderer_;
    std::unique_ptr<engine::SceneCapture> capture_;
    std::size_t answeredBefore_ = 0;
    bool languageChanged_ = false;
};
