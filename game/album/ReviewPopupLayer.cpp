/*
 * Fills the review prompt and routes its answers through DataManager before the layer goes: the
 * positive button ends in review, while the other button and the back command share removeLayer.
 */
#include "game/album/ReviewPopupLayer.h"

#include "engine/render/UrlOpener.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/album/AlbumConfig.h"
#include "game/app/LanguageManager.h"
#include "game/state/DataManager.h"

namespace cfg = album_config;

bool ReviewPopupLayer::init() {
    if (!initWithLayout(cfg::kReviewLayout, cfg::kPopupRootName)) return false;
    engine::Node* panel = getMainView();
    if (auto* message = engine::find<engine::Text>(panel, "DescriptionLabel"))
        message->setString(LanguageManager::getString("review_description"));
    if (auto* ok = engine::find<engine::Text>(panel, "OkBtn/Label"))
        ok->setString(LanguageManager::getString("review_btn"));
    if (auto* close = engine::find<engine::Text>(panel, "CloseBtn/Label_0"))
        close->setString(LanguageManager::getString("refuse_btn"));
    auto* okButton = engine::find<engine::Button>(panel, "OkBtn");
    engine::addButtonFeedback(okButton, [this, okButton] {
        // A tap during the closing animation is dropped; otherwise a player who had just answered
        // "Later" could still open the review page.
        if (isDismissing()) return;
        // Disabled before review runs, so a second tap cannot open the page twice.
        okButton->setTouchEnabled(false);
        review();
    });
    engine::addButtonFeedback(engine::find<engine::Button>(panel, "CloseBtn"), [this] { removeLayer(); });
    // Escape answers "Later".
    listen(std::string(engine::key_commands::kBack), [this](const engine::CustomEvent&) {
        if (isRunning() && !isDismissing()) removeLayer();
    });
    return true;
}

// Goes one level below the base class's root, so the paths used in init start inside "Popup".
engine::Node* ReviewPopupLayer::getMainView() const { return engine::find(ModalLayer::getMainView(), "Popup"); }

void ReviewPopupLayer::review() {
    DataManager& data = DataManager::getInstance();
    data.setReviewFlg(false);
    data.setReviewPoint({});
    engine::UrlOpener::open(std::string(cfg::kReviewUrl));
    // Stays last: the layer may be destroyed here, so no member may be used afterwards.
    removeFromParent(true);
}

void ReviewPopupLayer::removeLayer() {
    DataManager::getInstance().setReviewFlg(false);
    dismiss();
}
