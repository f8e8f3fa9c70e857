#include "game/room/TutorialLayer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Analytics.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/LanguageManager.h"
#include "game/app/ScreenFlow.h"
#include "game/room/MainScene.h"
#include "game/room/RoomConfig.h"
#include "game/state/DataManager.h"
#include "game/state/EventNames.h"
#include "game/state/StateConfig.h"
#include "game/state/Util.h"

namespace cfg = room_config;

namespace {

constexpr std::string_view kCatcherGuardTimer = "PageGuard";

/// Steps whose looping animation asks the player to act on the room below.
bool playerActsBelow(int step) { return step == cfg::kTutorialBubbleStep || step == cfg::kTutorialAllBubblesStep; }

/// New steps after which a tap closes the layer.
bool closesOnTap(int newStep) {
    return newStep == cfg::kTutorialFirstInertStep || newStep == cfg::kTutorialItemSecondStep ||
           newStep > cfg::kTutorialStoryStep;
}

/// The tutorial is over: stored at once with the state it leaves (one transaction, so a
/// finished tutorial never pairs with the empty state of a new game), and the first server
/// login when the room is below.
void finishTutorial(engine::Node* parent) {
    DataManager& data = DataManager::getInstance();
    data.setTutorialNum(0);
    engine::KeyValueStore::getInstance().commit(engine::KeyValueStore::Batch()
                                                    .setInteger(state_config::kTutorialKey, 0)
                                                    .setString(state_config::kSaveDataKey, data.getSaveDataText()));
    if (auto* room = dynamic_cast<MainScene*>(parent)) room->prepareLogin();
}

} // namespace

TutorialLayer* TutorialLayer::create() {
    auto* layer = new TutorialLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TutorialLayer::init() {
    if (!initWithLayout(cfg::kTutorialLayout, cfg::kTutorialRootName)) return false;
    step_ = DataManager::getInstance().getTutorialNum();
    catcher_ = engine::Layout::create();
    // Over the page only: the page asks for a tap on itself.
    if (engine::Node* page = engine::find(getMainView(), cfg::kTutorialTextBoxName)) {
        const engine::Rect box = page->getBoundingBox();
        catcher_->setContentSize(box.size);
        catcher_->setPosition(box.origin);
    }
    catcher_->setTouchEnabled(false);
    catcher_->addTouchEventListener([this](engine::Widget*, engine::TouchEventType type) {
        if (type == engine::TouchEventType::Ended && catcherAction_) {
            // The handler may remove this layer.
            engine::RefPtr<TutorialLayer> keep(this);
            std::function<void()> action = catcherAction_;
            action();
        }
    });
    setCatcherAction([this] {
        CustomAudioManager::getInstance().play(audio_channels::kButton, "");
        next();
    });
    getMainView()->addChild(catcher_);
    return true;
}

void TutorialLayer::onEnter() {
    ModalLayer::onEnter();
    closeWaitingLayers();
    step_ = DataManager::getInstance().getTutorialNum();
    next();
    if (getParent()) listen(std::string(event_names::kTutorialItem), [this](const engine::CustomEvent&) { next(); });
}

void TutorialLayer::onExit() {
    // By name: the layers of earlier steps still on screen stop listening too.
    engine::EventDispatcher::getInstance().removeCustomEventListeners(std::string(event_names::kTutorialItem));
    ModalLayer::onExit();
}

void TutorialLayer::closeWaitingLayers() {
    // A step that waited for the player (the looping "clear every bubble")
    // has been answered once a new step arrives; left on screen, its hint
    // would show again under the room whenever the new step closes.
    std::vector<engine::RefPtr<TutorialLayer>> waiting;
    for (engine::Node* sibling : getParent()->getChildren())
        if (auto* layer = dynamic_cast<TutorialLayer*>(sibling); layer && layer != this && layer->isWaitingForRoom())
            waiting.emplace_back(layer);
    for (const auto& layer : waiting)
        layer->removeLayer();
}

bool TutorialLayer::isWaitingForRoom() const { return playerActsBelow(step_ - 1); }

void TutorialLayer::setCatcherAction(std::function<void()> action) { catcherAction_ = std::move(action); }

void TutorialLayer::enableCatcher(bool enabled) {
    catcherWanted_ = enabled;
    if (catcher_) catcher_->setTouchEnabled(enabled && !guarded_);
}

void TutorialLayer::guardCatcher() {
    guarded_ = true;
    enableCatcher(catcherWanted_);
    unschedule(kCatcherGuardTimer);
    scheduleOnce(
        [this](float) {
            guarded_ = false;
            enableCatcher(catcherWanted_);
        },
        cfg::kTutorialTapGuardSeconds, std::string(kCatcherGuardTimer));
}

void TutorialLayer::next() {
    if (!getParent()) return;
    const int step = step_;
    engine::Analytics::get().logEvent("TUTORIAL", "Next", Util::parseString(step), 0);
    showText();
    catcher_->setVisible(true);
    guardCatcher();
    enableCatcher(!playerActsBelow(step) && step != cfg::kTutorialWaitStep);
    // Taps during the step-10 animation stay on this layer; in the acting steps they reach the room.
    setShieldEnabled(!playerActsBelow(step));
    if (step > cfg::kTutorialLastStep) {
        complete();
        return;
    }
    playStep();
    step_ = step + 1;
    DataManager::getInstance().setTutorialNum(step_);
    if (closesOnTap(step_)) setCatcherAction([this] { close(); });
    if (step_ == cfg::kTutorialStoryStep)
        setCatcherAction([this] {
            // One tap, one story: the catcher is done once the fade has begun.
            enableCatcher(false);
            screenFlow().tutorialToChapter();
        });
}

void TutorialLayer::showText() {
    char name[16];
    std::snprintf(name, sizeof name, "text%d", step_);
    // Steps past the table have no text; a missing text is skipped without a complaint.
    engine::Node* box = getMainView()->getChildByName(cfg::kTutorialTextBoxName);
    auto* text = box ? dynamic_cast<engine::Text*>(box->getChildByName(name)) : nullptr;
    if (text) text->setString(LanguageManager::getString(name));
}

void TutorialLayer::playStep() {
    engine::Timeline* timeline = getTimeline();
    const std::string animation = Util::parseString(step_);
    if (!timeline->isAnimationInfoExists(animation)) {
        timeline->clearLastFrameCallback();
        if (step_ == cfg::kTutorialWaitStep) enableCatcher(true);
        return;
    }
    timeline->play(animation, playerActsBelow(step_));
    if (step_ == cfg::kTutorialWaitStep) {
        timeline->setLastFrameCallback([this] { enableCatcher(true); });
    } else {
        timeline->clearLastFrameCallback();
    }
}

void TutorialLayer::close() {
    engine::Node* parent = getParent();
    if (step_ == cfg::kTutorialLastStep + 1) {
        finishTutorial(parent);
    } else {
        enableCatcher(false);
    }
    removeLayer();
}

void TutorialLayer::complete() {
    engine::Node* parent = getParent();
    finishTutorial(parent);
    engine::Analytics::get().logEvent("TUTORIAL", "Complete", Util::parseString(step_), 0);
    removeLayer();
}

void TutorialLayer::removeLayer() {
    engine::RefPtr<TutorialLayer> keep(this);
    removeFromParent(true);
}
