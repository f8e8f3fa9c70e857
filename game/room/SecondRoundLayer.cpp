/*
 * Runs a paged notice on a modal layer, with page_ as its only state. init() lays a full-screen
 * catcher over the main view and calls next() once to show page 1; each finished touch calls
 * next() again. The last page sets a callback that takes the layer off its parent when the
 * animation ends.
 */
#include "game/room/SecondRoundLayer.h"

#include "engine/scene/Director.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/room/RoomConfig.h"
#include "game/state/Util.h"

namespace cfg = room_config;

SecondRoundLayer* SecondRoundLayer::create() {
    auto* layer = new SecondRoundLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SecondRoundLayer::init() {
    if (!initWithLayout(cfg::kSecondRoundLayout, cfg::kSecondRoundRootName)) return false;
    catcher_ = engine::Layout::create();
    catcher_->setContentSize(engine::Director::getInstance().getVisibleSize());
    catcher_->setTouchEnabled(true);
    catcher_->addTouchEventListener([this](engine::Widget*, engine::TouchEventType type) {
        // One touch reports several phases; reacting to Ended alone turns one page per tap.
        if (type != engine::TouchEventType::Ended) return;
        CustomAudioManager::getInstance().play(audio_channels::kButton, "");
        next();
    });
    getMainView()->addChild(catcher_);
    next();
    return true;
}

void SecondRoundLayer::next() {
    // The last page is on its way out; more taps change nothing.
    if (page_ >= cfg::kSecondRoundPages) return;
    // page_ goes from 0 to 1 in init(), and the new number is also the animation's name. A tap
    // during page 1 starts "2" at once.
    ++page_;
    engine::Timeline* timeline = getTimeline();
    timeline->play(Util::parseString(page_), false);
    // Pages 1 and 2 stop here and wait for a tap; page 3 goes on to arrange the removal.
    if (page_ < cfg::kSecondRoundPages) return;
    timeline->setLastFrameCallback([this] {
        // Removal may drop the last reference, so this one keeps the layer alive until the
        // callback returns.
        engine::RefPtr<SecondRoundLayer> keep(this);
        getTimeline()->clearLastFrameCallback();
        removeFromParent(true);
    });
}
