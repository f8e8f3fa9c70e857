/*
 * Shows the hero's figure on a fixed-size touchable widget and switches one timeline between three
 * animations. init() starts the "stay" loop, jump() plays "happy" once and chains back to it, and
 * fever() loops "boost". FeverFlg is not set by fever(); it only makes jump() do nothing while
 * true.
 */
#include "game/room/SdChara.h"

#include <string>

#include "engine/layout/LayoutLoader.h"
#include "game/room/RoomConfig.h"
#include "game/state/DataManager.h"

namespace cfg = room_config;

SdChara* SdChara::create() { return autoreleaseAfterInit(new SdChara()); }

bool SdChara::init() {
    if (!Layout::init()) return false;
    setName("SdChara");
    setContentSize({cfg::kSdWidth, cfg::kSdHeight});
    setTouchEnabled(true);
    setPosition(cfg::kSdX, cfg::kSdY);
    setScale(cfg::kSdScale);

    const std::string layout = std::string(cfg::kSdLayoutFolder) + DataManager::getInstance().getCurrentSd();
    figure_ = engine::LayoutLoader::createNode(layout);
    // Half the widget's width, 100 / 2 = 50, at its bottom edge.
    figure_->setPosition(cfg::kSdWidth / 2, 0);
    timeline_ = engine::LayoutLoader::createTimeline(layout);
    figure_->runAction(timeline_);
    timeline_->play("stay", true);
    addChild(figure_);
    return true;
}

void SdChara::jump() {
    if (getFeverFlg()) return;
    timeline_->play("happy", false);
    timeline_->setLastFrameCallback([this] {
        // The callback remains set after "happy" ends, so the name check keeps it from restarting
        // "stay" at the end of a later animation.
        if (timeline_->getCurrentAnimationName() == "happy") stay();
    });
}

void SdChara::fever() {
    timeline_->play("boost", true);
    // Whatever was chained before must not cut the boost short.
    timeline_->setLastFrameCallback([] {});
}

void SdChara::stay() { timeline_->play("stay", true); }
