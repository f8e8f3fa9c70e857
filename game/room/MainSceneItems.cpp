// MainScene: spawning and rebuilding the bubbles at the five places.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/NodeLookup.h"
#include "game/room/Item.h"
#include "game/room/MainScene.h"
#include "game/room/PlaceShuffle.h"
#include "game/room/PointLabel.h"
#include "game/room/RoomConfig.h"
#include "game/state/DataManager.h"

namespace {

namespace cfg = room_config;

void removePlace(std::vector<int>& places, int place) {
    places.erase(std::remove(places.begin(), places.end(), place), places.end());
}

} // namespace

int MainScene::getItemInterval() const {
    DataManager& data = DataManager::getInstance();
    if (engine::Clock::now() <= data.getFeverTime()) return cfg::kFeverItemInterval;
    const int mood = data.getMood();
    if (mood > 79) return cfg::kHighMoodItemInterval;
    if (mood > 39) return cfg::kMiddleMoodItemInterval;
    return cfg::kLowMoodItemInterval;
}

void MainScene::createItemLoop(float) {
    DataManager& data = DataManager::getInstance();
    if (itemTicks_ >= getItemInterval() && data.getEmptyNodeCount() > 0) {
        std::vector<int> full = data.getFullNode();
        srand48(engine::Clock::now());
        std::vector<int> empty = room::shufflePlaces(data.getEmptyNode());
        const int place = empty.front();
        addItemToPlace(buildItem(place), place);
        data.setItemCount(data.getItemCount() + 1);
        empty.erase(empty.begin());
        full.push_back(place);
        data.setEmptyNode(std::move(empty));
        data.setFullNode(std::move(full));
        itemTicks_ = 0;
    }
    ++itemTicks_;
    // While every place is taken the count waits, so a freed place fills one whole interval later.
    if (data.getFullNodeCount() == cfg::kPlaceCount) itemTicks_ = 0;
}

void MainScene::createItem() {
    DataManager& data = DataManager::getInstance();
    // Seeded as for a spawn: unseeded, the first draws all pick the same grumble.
    srand48(engine::Clock::now());
    const std::vector<int> full = data.getFullNode();
    for (int place : full) {
        engine::Node* placeNode = getPlaceNode(place);
        if (!placeNode || placeNode->getChildrenCount() > 0) continue;
        addItemToPlace(buildItem(place), place);
        std::vector<int> empty = data.getEmptyNode();
        removePlace(empty, place);
        data.setEmptyNode(std::move(empty));
        data.setFullNode(data.getFullNode());
    }
}

void MainScene::createItemComeBack(int count) {
    DataManager& data = DataManager::getInstance();
    srand48(engine::Clock::now());
    const int rounds = std::min(count, data.getEmptyNodeCount());
    for (int round = 0; round < rounds; ++round) {
        const std::vector<int>& freePlaces = data.getEmptyNode();
        if (freePlaces.empty()) return;
        const int place = freePlaces.front();
        engine::Node* placeNode = getPlaceNode(place);
        if (!placeNode || placeNode->getChildrenCount() > 0) continue;
        addItemToPlace(buildItem(place), place);
        std::vector<int> empty = data.getEmptyNode();
        std::vector<int> full = data.getFullNode();
        removePlace(empty, place);
        full.push_back(place);
        data.setEmptyNode(std::move(empty));
        data.setFullNode(std::move(full));
    }
}

void MainScene::tapNextItem() {
    for (int place = 1; place <= cfg::kPlaceCount; ++place) {
        engine::Node* placeNode = getPlaceNode(place);
        if (!placeNode) continue;
        // A place may still hold its previous bubble on its way to the heart: the newest one is on top.
        for (auto child = placeNode->getChildren().rbegin(); child != placeNode->getChildren().rend(); ++child) {
            auto* item = dynamic_cast<Item*>(*child);
            if (!item || !item->acceptsTap()) continue;
            idleSeconds_ = 0;
            // Through the touch dispatch, as the mouse would: a popup over the room (the login
            // bonus, the share layer) takes the tap instead, and a tutorial step or the second
            // lap's notice reads it as its own tap.
            const engine::Size size = item->getContentSize();
            engine::TouchDispatcher::getInstance().tap(
                item->convertToWorldSpace(engine::Vec2{size.width / 2, size.height / 2}));
            return;
        }
    }
}

Item* MainScene::buildItem(int place) {
    Item* item = Item::create(place);
    if (!item) return nullptr;
    item->setCallback([this](Item* tapped) { showPointLabel(tapped); });
    item->addTouchEventListener([item](engine::Widget*, engine::TouchEventType type) {
        if (type == engine::TouchEventType::Ended) item->touch();
    });
    return item;
}

void MainScene::addItemToPlace(Item* item, int place) {
    engine::Node* placeNode = getPlaceNode(place);
    if (item && placeNode) placeNode->addChild(item);
}

engine::Node* MainScene::getPlaceNode(int place) const {
    char path[32];
    std::snprintf(path, sizeof path, "Speaks/Speak%d", place);
    return engine::find(getMainView(), path);
}

void MainScene::showPointLabel(Item* item) {
    PointLabel* label = PointLabel::create();
    engine::Node* layer = getItemLayer();
    if (!label || !layer) return;
    label->setPoint(item->getExp() * DataManager::getInstance().getExpAllBonus());
    layer->addChild(label, cfg::kPointLabelZOrder);
}
