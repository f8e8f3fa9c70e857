#include "desktop/autoplay/StageSupport.h"

#include <algorithm>
#include <vector>

#include "desktop/autoplay/AutoplayBot.h"
#include "engine/scene/Director.h"
#include "engine/ui/ModalLayer.h"
#include "engine/ui/NodeLookup.h"
#include "game/room/Item.h"
#include "game/room/LoginBonusLayer.h"
#include "game/room/MainScene.h"
#include "game/room/SecondRoundLayer.h"
#include "game/state/DataManager.h"
#include "game/state/StateConfig.h"

namespace autoplay {

DataManager& data() { return DataManager::getInstance(); }

bool hasSeen(const std::string& chapter) {
    return std::find(data().doneStory.begin(), data().doneStory.end(), chapter) != data().doneStory.end();
}

engine::ModalLayer* openPopup(engine::Node* node) { return engine::ModalLayer::findFirstIn(node); }

namespace {

void collectPopups(engine::Node* node, std::vector<engine::ModalLayer*>& popups) {
    if (!node->isVisible()) return;
    if (auto* popup = dynamic_cast<engine::ModalLayer*>(node)) popups.push_back(popup);
    for (engine::Node* child : node->getChildren())
        collectPopups(child, popups);
}

/// The shown popups over `node` in drawing order (children are kept in it), the topmost last.
std::vector<engine::ModalLayer*> shownPopups(engine::Node* node) {
    std::vector<engine::ModalLayer*> popups;
    collectPopups(node, popups);
    return popups;
}

} // namespace

engine::ModalLayer* topPopup(engine::Node* node) {
    const std::vector<engine::ModalLayer*> popups = shownPopups(node);
    return popups.empty() ? nullptr : popups.back();
}

std::string onScreen() {
    engine::Scene* running = engine::Director::getInstance().getRunningScene();
    if (!running) return "no scene";
    std::string names;
    for (engine::Node* child : running->getChildren())
        names += (names.empty() ? "" : ", ") + std::string(child->getTypeName());
    for (engine::ModalLayer* popup : shownPopups(running))
        names += "; popup " + std::string(popup->getTypeName());
    return "on screen: " + names;
}

bool roomIsUp(AutoplayBot& bot) { return bot.stepUntil(isUp<MainScene>, kSceneChangeSeconds); }

namespace {

Item* tappableItemUnder(engine::Node* node) {
    if (auto* item = dynamic_cast<Item*>(node); item && item->acceptsTap() && item->isVisible()) return item;
    for (engine::Node* child : node->getChildren())
        if (Item* item = tappableItemUnder(child)) return item;
    return nullptr;
}

} // namespace

Item* tappableItem(MainScene& room) {
    // Bubbles live only in the places' container: the rest of the room need not be looked through.
    engine::Node* places = engine::find(room.getMainView(), kPlacesPath);
    return places ? tappableItemUnder(places) : nullptr;
}

bool answerPopup(AutoplayBot& bot, MainScene& room) {
    engine::ModalLayer* popup = topPopup(&room);
    if (!popup) return false;
    if (popup->isDismissing()) return true;
    if (dynamic_cast<SecondRoundLayer*>(popup)) {
        // The second lap's notice: a tap anywhere turns its page.
        bot.tapAt(kScreenMiddle);
        return true;
    }
    if (auto* bonus = dynamic_cast<LoginBonusLayer*>(popup)) {
        // Its button wakes once the strip has scrolled to today.
        if (bonus->getDayButton() && bonus->getDayButton()->isTouchEnabled()) bot.tap(bonus->getDayButton());
        return true;
    }
    // The room's popups keep their way out (the review request's "Later") in "Popup/CloseBtn".
    bot.tap(engine::find(popup->getMainView(), "Popup/CloseBtn"));
    return true;
}

// The y axis runs upwards, so a button 100 wide and 80 high is tapped at (50, 60) of its own
// space. A path that leads nowhere means no tap and no report.
void tapFooterButton(AutoplayBot& bot, MainScene& room, std::string_view path) {
    engine::Node* button = engine::find(room.getMainView(), path);
    if (!button) return;
    const engine::Size size = button->getContentSize();
    bot.tapAt(button->convertToWorldSpace(engine::Vec2{size.width / 2, size.height * 0.75f}));
}

namespace {

/// Whether the room's footer is shown: a fever hides it (and the side buttons) until it ends.
bool buttonsShown(MainScene& room) {
    engine::Node* footer = engine::find(room.getMainView(), "Footer");
    return footer && footer->isVisible();
}

} // namespace

MainScene* quietRoom(AutoplayBot& bot) {
    bot.stepUntil(
        [&bot] {
            auto* room = isUp<MainScene>() ? AutoplayBot::top<MainScene>() : nullptr;
            // The order matters: answerPopup() taps as a side effect, and a step that found a
            // popup fails the test, so the room is looked at again on the next one.
            return room && !answerPopup(bot, *room) && buttonsShown(*room);
        },
        kSceneChangeSeconds + state_config::kFeverSeconds);
    return isUp<MainScene>() ? AutoplayBot::top<MainScene>() : nullptr;
}

} // namespace autoplay
