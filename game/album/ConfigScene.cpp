/*
 * Shows the settings and stores each change as it is made. onEnter() builds the view and draws the
 * stored state, and onEnterTransitionDidFinish() attaches the button actions once the transition
 * is over; both steps run only once per scene object. A switch tap goes through toggleBtn(), which
 * redraws the pair and writes to DataManager, while the player's name is checked and written to
 * KeyValueStore. The switch table, onBtns_ and offBtns_ share one index, so their order must
 * match.
 */
#include "game/album/ConfigScene.h"

#include <string>
#include <utility>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/MessageBox.h"
#include "engine/render/UrlOpener.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/album/AlbumConfig.h"
#include "game/app/LanguageManager.h"
#include "game/app/PlayerName.h"
#include "game/app/ScreenFlow.h"
#include "game/state/DataManager.h"
#include "game/state/StateConfig.h"

namespace {

namespace cfg = album_config;

// Both strings serve twice, as node names in the layout and as the keys handed to DataManager, so
// renaming a node also changes which setting is read and written. A new row needs room in onBtns_
// and offBtns_ too.
struct Switch {
    const char* group;
    const char* channel;
};
/// Group ("Sound" or "Push") and channel of every switch; the node names of the layout.
constexpr Switch kSwitches[] = {
    {"Sound", "Voice"}, {"Sound", "Bgm"}, {"Sound", "Se"}, {"Push", "Talk"}, {"Push", "Movie"}};

/// The set side dimmed and untouchable, the other side bright and touchable.
void showSwitch(engine::Button* onBtn, engine::Button* offBtn, bool on) {
    // With `on` true, OnBtn goes dark and OffBtn takes the touches, so the side that can be tapped
    // is the one that changes the state. Each side is tested alone, so a layout lacking one still
    // gets the other.
    if (onBtn) {
        onBtn->setBright(!on);
        onBtn->setTouchEnabled(!on);
    }
    if (offBtn) {
        offBtn->setBright(on);
        offBtn->setTouchEnabled(on);
    }
}

/// Captions of the layout that carry no logic: path under the root and string key.
constexpr std::pair<const char*, const char*> kCaptions[] = {{"ConfigTitle", "config_title"},
                                                             {"Sound/Voice/Label", "config_voice"},
                                                             {"Sound/Bgm/Label", "config_bgm"},
                                                             {"Sound/Se/Label", "config_se"},
                                                             {"Name/NameChangeBtn/Label", "config_name_change_btn"},
                                                             {"RuleBtn/Label", "config_rule_btn"}};

void setLocalisedText(engine::Node* view, std::string_view path, std::string_view key) {
    // A path the layout does not have is passed over silently, so a mistyped one shows up only as
    // a caption left untranslated.
    if (auto* text = engine::find<engine::Text>(view, path)) text->setString(LanguageManager::getString(key));
}

} // namespace

engine::Scene* ConfigScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    ConfigScene* config = ConfigScene::create();
    if (!scene || !config) return nullptr;
    scene->addChild(config);
    return scene;
}

// Only the screen view is logged here. The nodes come in onEnter(), so getMainView() and the
// button members are of no use before that.
bool ConfigScene::init() {
    if (!Layer::init()) return false;
    engine::Analytics::get().logScreenView("11ConfigScene");
    return true;
}

// Depends on buildView() having given the layout root this name.
engine::Node* ConfigScene::getMainView() const { return getChildByName(cfg::kConfigRootName); }

void ConfigScene::onEnter() {
    Layer::onEnter();
    // A scene pushed over the settings and popped again enters it a second time: build once.
    if (built_) return;
    built_ = true;
    buildView();
}

// The order matters: the root is named and added before getMainView() can find it, and
// lookUpButtons() must fill the button arrays before showSwitches() draws through them.
void ConfigScene::buildView() {
    engine::Node* view = engine::LayoutLoader::createNode(cfg::kConfigLayout);
    view->setName(std::string(cfg::kConfigRootName));
    addChild(view);
    setTitles();
    lookUpButtons();
    showSwitches();
    createNameEditBox();
    // createSelfAd() may give no node, in which case the screen goes without an ad.
    if (engine::Node* ad = screenFlow().createSelfAd()) addChild(ad);
}

void ConfigScene::setTitles() {
    engine::Node* view = getMainView();
    setLocalisedText(view, "Name/NameBg/font_title_name", "font_title_name_config_sence");
    setLocalisedText(view, "Sound/SoundBg/font_title_name_2", "font_title_name_config_sence_2");
    setLocalisedText(view, "Push/PushBg/font_title_name_3", "font_title_name_config_sence_3");
    setLocalisedText(view, "Push/PushBg/font_subtitle_1", "font_sub_title_config_scene_1");
    setLocalisedText(view, "Push/PushBg/font_subtitle_2", "font_sub_title_config_scene_2");
    for (const auto& [path, key] : kCaptions)
        setLocalisedText(view, path, key);
    // Only these two subtitles have their alignment and size set in code, overriding what the
    // layout gives them.
    for (const char* path : {"Push/PushBg/font_subtitle_1", "Push/PushBg/font_subtitle_2"}) {
        if (auto* subtitle = engine::find<engine::Text>(view, path)) {
            subtitle->setTextHorizontalAlignment(engine::TextHAlignment::Center);
            subtitle->setTextVerticalAlignment(engine::TextVAlignment::Center);
            subtitle->setFontSize(cfg::kConfigSubtitleFontSize);
        }
    }
}

void ConfigScene::lookUpButtons() {
    engine::Node* view = getMainView();
    backBtn_ = engine::find<engine::Button>(view, "BackBtn");
    twBtn_ = engine::find<engine::Button>(view, "TwBtn");
    nameChangeBtn_ = engine::find<engine::Button>(view, "Name/NameChangeBtn");
    ruleBtn_ = engine::find<engine::Button>(view, "RuleBtn");
    for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
        // The first entry yields "Sound/Voice/OnBtn" and "Sound/Voice/OffBtn". A missing button
        // leaves a null in its slot, which later loops have to allow for.
        const std::string row = std::string(kSwitches[i].group) + "/" + kSwitches[i].channel + "/";
        onBtns_[i] = engine::find<engine::Button>(view, row + "OnBtn");
        offBtns_[i] = engine::find<engine::Button>(view, row + "OffBtn");
    }
}

void ConfigScene::showSwitches() {
    DataManager& data = DataManager::getInstance();
    for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
        const std::string group = kSwitches[i].group;
        const std::string channel = kSwitches[i].channel;
        // The group picks the store: {"Sound", "Bgm"} reads getSoundConfig("Bgm"), and any other
        // group is read as a push setting.
        const bool on = group == "Sound" ? data.getSoundConfig(channel) : data.getPushConfig(channel);
        showSwitch(onBtns_[i], offBtns_[i], on);
    }
}

void ConfigScene::createNameEditBox() {
    engine::Node* nameNode = engine::find(getMainView(), "Name");
    nameEditBox_ = engine::EditBox::create(cfg::kNameBoxSize);
    nameEditBox_->setPosition(cfg::kNameBoxPosition);
    nameEditBox_->setFontColor(engine::Color4B{0, 0, 0, 255});
    nameEditBox_->setFontName(std::string(cfg::kNameFont));
    nameEditBox_->setFontSize(cfg::kNameFontSize);
    nameEditBox_->setMaxLength(cfg::kMaxNameCharacters);
    nameEditBox_->setPlaceHolder(LanguageManager::getString("placeholder_name"));
    nameEditBox_->setPlaceholderFontSize(cfg::kNameFontSize);
    nameEditBox_->setName("NameEditBox");
    // With no name stored the box stays empty and the placeholder shows.
    nameEditBox_->setText(engine::KeyValueStore::getInstance().getStringForKey(state_config::kPlayerNameKey, ""));
    // Without the "Name" node the box goes straight onto the layer, where the same position counts
    // from the layer's origin.
    if (nameNode)
        nameNode->addChild(nameEditBox_, cfg::kNameBoxZOrder);
    else
        addChild(nameEditBox_, cfg::kNameBoxZOrder);
}

void ConfigScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // Stands before the guard because onExitTransitionDidStart() hides the ad on every exit, so it
    // has to be shown again on each return.
    screenFlow().showSelfAd();
    // Coming back from a scene pushed on top ends a transition again; wiring twice would register
    // a second listener for the back key.
    if (wired_) return;
    wired_ = true;
    wireButtons();
}

void ConfigScene::goBack() { screenFlow().settingsToRoom(); }

void ConfigScene::wireButtons() {
    engine::addButtonFeedback(
        backBtn_, [this] { goBack(); }, engine::ButtonFeedbackScale::Back);
    listen(std::string(engine::key_commands::kBack), [this](const engine::CustomEvent&) {
        // The key can arrive while a scene change is under way; going back then would start
        // another on top of it.
        if (isRunning() && !engine::Director::getInstance().isInTransition()) goBack();
    });
    engine::addButtonFeedback(twBtn_, [] { engine::UrlOpener::open(std::string(cfg::kStudioPageUrl)); });
    engine::addButtonFeedback(nameChangeBtn_, [this] { setUserName(); });
    engine::addButtonFeedback(ruleBtn_, [this] { showRule(); });
    for (std::size_t i = 0; i < std::size(kSwitches); ++i) {
        for (engine::Button* button : {onBtns_[i], offBtns_[i]}) {
            if (!button) continue;
            // Read before the feedback is attached, because it is showSwitches() that decided
            // which side may be touched. With Bgm on, OnBtn has false here and gets false back.
            const bool enabled = button->isTouchEnabled();
            engine::addButtonFeedback(button, [this, button] { toggleBtn(button); });
            // The feedback makes the button touchable; the set side must stay untouchable.
            button->setTouchEnabled(enabled);
        }
    }
    // Relies on buildView() having made the box, which holds because onEnter() comes before the
    // end of the transition.
    nameEditBox_->setDelegate(this);
}

void ConfigScene::onExitTransitionDidStart() {
    Layer::onExitTransitionDidStart();
    screenFlow().hideSelfAd();
}

// The typed text is stored only through this button. An empty or undrawable name shows its message
// and returns early, leaving the previously stored name in place.
void ConfigScene::setUserName() {
    const std::string name = nameEditBox_ ? nameEditBox_->getText() : std::string();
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
    auto& store = engine::KeyValueStore::getInstance();
    store.setStringForKey(state_config::kPlayerNameKey, name);
    // The name is the player's own words: it must survive an abrupt end of the app.
    store.flush();
    engine::MessageBox::show(LanguageManager::getString("content_your_name_config_scene_finish"),
                             LanguageManager::getString("title_your_name_config_scene_finish"));
    engine::Analytics::get().logEvent("BUTTON", "NameChangeBtn", name, 0);
}

void ConfigScene::showRule() { engine::UrlOpener::open(std::string(cfg::kRulesUrl)); }

// The setting is worked out from the button's place in the tree: for Sound/Bgm/OffBtn the parent
// is the channel "Bgm" and the grandparent the group "Sound". A sender that is no button, or that
// lacks either parent, changes nothing.
void ConfigScene::toggleBtn(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Button*>(sender);
    engine::Node* row = button ? button->getParent() : nullptr;
    engine::Node* group = row ? row->getParent() : nullptr;
    if (!row || !group) return;
    // The search is case-sensitive: "OnBtn" contains "On" and means on, "OffBtn" does not and
    // means off. A renamed button must keep to this.
    const bool on = button->getName().find("On") != std::string::npos;
    showSwitch(engine::find<engine::Button>(row, "OnBtn"), engine::find<engine::Button>(row, "OffBtn"), on);
    DataManager& data = DataManager::getInstance();
    // Unlike showSwitches(), this names both groups, so a row under any other group would be
    // redrawn but not stored.
    if (group->getName() == "Sound")
        data.setSoundConfig(row->getName(), on);
    else if (group->getName() == "Push")
        data.setPushConfig(row->getName(), on);
}
