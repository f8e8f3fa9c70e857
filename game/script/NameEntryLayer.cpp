/*
 * Lets the player type a name, checks it, stores it and passes it to a callback. The setup builds
 * the edit box over a placeholder node of the layout and routes both the OK button and the advance
 * key to confirm. There, an empty or undrawable name only brings up a message and leaves the layer
 * open for another try; a good one is saved before the callback hears of it. The button's touch
 * state doubles as the sign that a name has been taken.
 */
#include "game/script/NameEntryLayer.h"

#include "engine/platform/Analytics.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "game/app/LanguageManager.h"
#include "game/app/PlayerName.h"
#include "game/script/ScriptConfig.h"
#include "game/state/StateConfig.h"

NameEntryLayer* NameEntryLayer::create(const std::string& currentName, Accepted accepted) {
    auto* layer = new NameEntryLayer();
    if (!layer->initWithName(currentName, std::move(accepted))) {
        // A failed init leaves the new object with no other owner, so its reference is dropped
        // here and the caller gets null.
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool NameEntryLayer::initWithName(const std::string& currentName, Accepted accepted) {
    if (!initWithLayout(script_config::kNameLayout, "PlayerNameLayer")) return false;
    accepted_ = std::move(accepted);
    engine::Node* popup = engine::find(getMainView(), "Popup");
    if (auto* label = engine::find<engine::Text>(getMainView(), "Popup/OkBtn/Label"))
        label->setString(LanguageManager::getString("done_btn"));
    if (auto* title = engine::find<engine::Text>(getMainView(), "Popup/TitleLabel"))
        title->setString(LanguageManager::getString("title_name_entry"));

    engine::Node* place = engine::find(getMainView(), "Popup/NameLabel");
    // The box takes its size, and below its anchor and position, from the label's node, so the
    // layout decides where it sits; 400 by 60 is used when that node is absent.
    field_ = engine::EditBox::create(place ? place->getContentSize() : engine::Size{400, 60});
    field_->setFontColor(engine::Color4B{0, 0, 0, 255});
    field_->setFontName(std::string(script_config::kNameFont));
    field_->setFontSize(script_config::kNameFontSize);
    field_->setMaxLength(script_config::kMaxPlayerNameCharacters);
    field_->setPlaceHolder(LanguageManager::getString("placeholder_name"));
    field_->setPlaceholderFontSize(script_config::kNameFontSize);
    field_->setName("NameEdtBox");
    if (place) {
        field_->setAnchorPoint(place->getAnchorPoint());
        field_->setPosition(place->getPosition());
    }
    field_->setText(currentName);
    if (popup) popup->addChild(field_, script_config::kNameLayerZOrder);

    okButton_ = engine::find<engine::Button>(getMainView(), "Popup/OkBtn");
    engine::addButtonFeedback(okButton_, [this] { confirm(); });
    // The desktop's Space and Return (while the box is not being edited) are the OK button.
    listen(std::string(engine::key_commands::kAdvance), [this](const engine::CustomEvent&) {
        // confirm disables the button once a name is accepted, so this test also stops the key
        // from accepting a second time.
        if (isRunning() && okButton_ && okButton_->isTouchEnabled()) confirm();
    });
    return true;
}

void NameEntryLayer::confirm() {
    if (isDismissing()) return;
    const std::string name = field_->getText();
    if (name.empty()) {
        engine::MessageBox::show(LanguageManager::getString("content_your_name_config_scene_fail"),
                                 LanguageManager::getString("title_your_name_config_scene_fail"));
        return;
    }
    if (!player_name::isDrawable(name)) {
        engine::MessageBox::show(LanguageManager::getString("content_your_name_undrawable"),
                                 LanguageManager::getString("title_your_name_undrawable"));
        return;
    }
    // Stored first, so the callback can already read the new name from the store.
    engine::KeyValueStore::getInstance().setStringForKey(state_config::kPlayerNameKey, name);
    if (field_->isEditing()) field_->endEditing();
    // okButton_ is still used after this call, so the callback must not destroy the layer on the
    // spot.
    if (accepted_) accepted_(this, name);
    if (okButton_) okButton_->setTouchEnabled(false);
    engine::Analytics::get().logEvent("BUTTON", "NameSetBtn", name, 0);
}
