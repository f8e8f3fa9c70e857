/*
 * Shows the kept room capture in a popup and passes it on as a picture file when a share button is
 * pressed. The layout is loaded first, then the buttons are wired and the capture is moved into
 * it. Both share buttons go through one save step that differs only in the NativeLauncher function
 * called at its end, so saving and the fallback without picture are the same for both networks.
 */
#include "game/share/ShareLayer.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/Analytics.h"
#include "engine/scene/KeyCommands.h"
#include "engine/scene/RenderTexture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "game/share/NativeLauncher.h"
#include "game/share/ShareConfig.h"
#include "game/state/DataManager.h"

namespace {
constexpr std::string_view kLayout = "layer/SharePopupLayer.csb";
constexpr std::string_view kRootName = "ShareLayer";
} // namespace

ShareLayer* ShareLayer::create() {
    auto* layer = new ShareLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ShareLayer::init() {
    engine::Analytics::get().logScreenView("10ShareLayer");
    // Must succeed before the next two steps, which look up their nodes in the loaded view.
    if (!initWithLayout(kLayout, kRootName)) return false;
    wireButtons();
    addScreenshot();
    // The desktop's Escape is the close button.
    listen(std::string(engine::key_commands::kBack), [this](const engine::CustomEvent&) {
        // Escape is ignored while the layer is not running or is already closing, so the closing
        // cannot be started twice.
        if (isRunning() && !isDismissing()) removeLayer();
    });
    return true;
}

void ShareLayer::wireButtons() {
    engine::Node* view = getMainView();
    engine::addButtonFeedback(
        engine::find<engine::Button>(view, "Bg/CloseBtn"), [this] { removeLayer(); },
        engine::ButtonFeedbackScale::Back);
    engine::addButtonFeedback(engine::find<engine::Button>(view, "Bg/FbBtn"), [this] {
        shareFB();
        engine::Analytics::get().logEvent("SHARE", "ShareFB", "", 0);
    });
    engine::addButtonFeedback(engine::find<engine::Button>(view, "Bg/TwBtn"), [this] {
        shareTwitter();
        engine::Analytics::get().logEvent("SHARE", "ShareTwitter", "", 0);
    });
}

void ShareLayer::addScreenshot() {
    engine::RenderTexture* shot = DataManager::getInstance().getScreenShot();
    engine::Node* bg = engine::find(getMainView(), "Bg");
    engine::Node* place = engine::find(getMainView(), "Bg/SSPosition");
    // Without a capture or a "Bg" node the layer still opens, just without the picture; a missing
    // "SSPosition" only leaves the picture at its previous position.
    if (!shot || !bg) return;
    // The one capture is shown by the newest share layer only.
    shot->removeFromParent(false);
    shot->setScale(share_config::kScreenshotScale);
    if (place) shot->setPosition(place->getPosition());
    bg->addChild(shot);
}

void ShareLayer::removeLayer() { dismiss(); }

void ShareLayer::shareTwitter() { saveScreenshotThen(&NativeLauncher::tweet); }

void ShareLayer::shareFB() { saveScreenshotThen(&NativeLauncher::facebook); }

void ShareLayer::saveScreenshotThen(void (*post)(ShareLayer*, std::string)) {
    engine::RenderTexture* shot = DataManager::getInstance().getScreenShot();
    // The save callback holds this reference, so the layer survives until the file is written even
    // if the player closes it meanwhile.
    engine::RefPtr<ShareLayer> self(this);
    auto postWithPicture = [self, post](const std::string& fullPath) {
        // A post without the picture is still a post; the player is not left with a dead button.
        if (fullPath.empty()) engine::logWarning("Share: the screenshot could not be written; posting without it");
        post(self.get(), fullPath);
    };
    // With no capture the post goes out at once with an empty path, through the same lambda and
    // with the same warning as a failed write.
    if (!shot) {
        postWithPicture("");
        return;
    }
    shot->saveToFile(std::string(share_config::kScreenshotFile), postWithPicture);
}
