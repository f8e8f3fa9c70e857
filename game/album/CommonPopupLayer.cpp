/*
 * Loads the shared two-button panel and gives its variants setters for texts, pictures and the
 * positive action. init() wires the negative button and Back to close the popup, while the
 * positive button gets its action when a variant calls setPositiveAction(). The setters look their
 * nodes up below "Bg" and do nothing when the layout lacks one.
 */
#include "game/album/CommonPopupLayer.h"

#include <typeinfo>

#include "engine/platform/Analytics.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/album/AlbumConfig.h"

namespace cfg = album_config;

bool CommonPopupLayer::init() {
    // The dynamic type's name as the compiler spells it ("15MoviePopupLayer"): each variant logs its own screen.
    engine::Analytics::get().logScreenView(typeid(*this).name());
    if (!initWithLayout(cfg::kCommonPopupLayout, cfg::kPopupRootName)) return false;
    engine::addButtonFeedback(getNegativeButton(), [this] { removeLayer(); });
    // Back is ignored once the popup is dismissing, so "Out" is not started a second time.
    listen(std::string(engine::key_commands::kBack), [this](const engine::CustomEvent&) {
        if (isRunning() && !isDismissing()) removeLayer();
    });
    return true;
}

// The qualified call matters: an unqualified one would call this function again and recurse
// without end.
engine::Node* CommonPopupLayer::getMainView() const { return engine::find(ModalLayer::getMainView(), "Bg"); }

engine::Button* CommonPopupLayer::getPositiveButton() const {
    return engine::find<engine::Button>(getMainView(), "PositiveBtn");
}

engine::Button* CommonPopupLayer::getNegativeButton() const {
    return engine::find<engine::Button>(getMainView(), "NegativeBtn");
}

void CommonPopupLayer::setDescription(std::string text) {
    if (auto* label = engine::find<engine::Text>(getMainView(), "DescriptionLabel")) {
        label->setLineHeight(cfg::kPopupLineHeight);
        label->setString(std::move(text));
    }
}

void CommonPopupLayer::setNegativeText(std::string text) {
    if (auto* label = engine::find<engine::Text>(getMainView(), "NegativeBtn/NegativeBtnLabel"))
        label->setString(std::move(text));
}

void CommonPopupLayer::setPositiveText(std::string text) {
    if (auto* label = engine::find<engine::Text>(getMainView(), "PositiveBtn/PositiveBtnLabel"))
        label->setString(std::move(text));
}

void CommonPopupLayer::setSdSmile() {
    if (auto* chara = engine::find<engine::Sprite>(getMainView(), "chara"))
        chara->setTexture(std::string(cfg::kSmilingHeroPicture));
}

void CommonPopupLayer::setLine() {
    if (engine::Node* cover = engine::find(getMainView(), "linecover")) cover->setVisible(false);
}

void CommonPopupLayer::setPositiveAction(std::function<void()> action) {
    engine::Button* button = getPositiveButton();
    engine::addButtonFeedback(button, [this, button, action = std::move(action)] {
        // The panel stays on screen while "Out" plays, so a tap on the positive button after the
        // negative one could still arrive here; it must not start the action.
        if (isDismissing()) return;
        button->setTouchEnabled(false);
        action();
    });
}
