/*
 * Builds a short-lived label node that deletes itself. init() picks the layout from the current
 * mood, starts its timeline, places the node at random and has the timeline's last frame remove it
 * from its parent. setPoint() then fills in the text, so it relies on the label_ that init()
 * built.
 */
#include "game/room/PointLabel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/room/RoomConfig.h"
#include "game/state/DataManager.h"

namespace {

namespace cfg = room_config;

std::string_view layoutForMood(int mood) {
    // Both thresholds belong to the higher band: 80 gives the high layout, 79 and 40 the middle
    // one, 39 the low one.
    if (mood >= 80) return cfg::kExpNodeHighLayout;
    if (mood >= 40) return cfg::kExpNodeMiddleLayout;
    return cfg::kExpNodeLowLayout;
}

/// lrand48() / 2^31: uniform in [0, 1).
double randomFraction() { return static_cast<double>(lrand48()) / 2147483648.0; }

/// What the label shows: the tutorial replaces the points it gives.
int shownPoint(int point, int tutorialStep) {
    if (tutorialStep >= 1 && tutorialStep <= 7) return 1;
    if (tutorialStep >= 8) return 50;
    return point;
}

} // namespace

PointLabel* PointLabel::create() { return autoreleaseAfterInit(new PointLabel()); }

bool PointLabel::init() {
    if (!Node::init()) return false;
    visibleSize_ = engine::Director::getInstance().getVisibleSize();
    const std::string_view layout = layoutForMood(DataManager::getInstance().getMood());
    label_ = engine::LayoutLoader::createNode(layout);
    timeline_ = engine::LayoutLoader::createTimeline(layout);
    label_->runAction(timeline_);
    timeline_->gotoFrameAndPlay(0, false);

    // Keeps 69.92 free on both sides: with a width of 640, x runs from 69.92 to just under 570.08.
    // y runs from 300 to 1000 whatever the screen height.
    const double x = 69.92 + randomFraction() * (visibleSize_.width - 139.84);
    const float y = 300.0f + static_cast<float>(randomFraction()) * 700.0f;
    setPosition(static_cast<float>(x), y);
    addChild(label_);

    timeline_->setLastFrameCallback([this] { removeFromParent(true); });
    return true;
}

void PointLabel::setPoint(int point) {
    auto* text = engine::find<engine::Text>(label_, "ExpLabel");
    if (!text) return;
    char buffer[32];
    // The tutorial number is read on each call, so the text follows the step current now, not the
    // one at creation.
    std::snprintf(buffer, sizeof buffer, "+%dP", shownPoint(point, DataManager::getInstance().getTutorialNum()));
    text->setString(buffer);
}
