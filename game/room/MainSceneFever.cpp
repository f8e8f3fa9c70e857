// MainScene: the 25 s fever (music, overlay, particles, no buttons, full mood, a bubble a second).

#include <string>

#include "engine/base/Clock.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Actions.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/ParticleSystem.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/ScreenFlow.h"
#include "game/room/MainScene.h"
#include "game/room/RoomConfig.h"
#include "game/room/SdChara.h"
#include "game/state/DataManager.h"
#include "game/state/EventNames.h"

namespace {

namespace cfg = room_config;

void setShown(engine::Node* view, std::string_view path, bool shown) {
    if (engine::Node* node = engine::find(view, path)) node->setVisible(shown);
}

} // namespace

void MainScene::prepareFever(int cost) {
    // The cost is only carried along here and through the opening; it reaches DataManager in
    // startFever, once the opening has played.
    runAction(engine::Sequence::create({
        engine::Delay::create(cfg::kFeverOpeningDelay),
        engine::CallFunction::create([this, cost] { openFever(cost); }),
    }));
}

void MainScene::openFever(int cost) {
    CustomAudioManager& audio = CustomAudioManager::getInstance();
    audio.play(audio_channels::kFever, "");
    audio.play(audio_channels::kBgm, cfg::kFeverBgm);

    engine::Node* opening = engine::LayoutLoader::createNode(cfg::kFeverStartLayout);
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(cfg::kFeverStartLayout);
    opening->runAction(timeline);
    addChild(opening);
    // The opening is removed last because it runs the timeline that calls this, so nothing
    // captured is needed after the node is gone.
    auto begin = [this, cost, opening] {
        if (DataManager::getInstance().getTutorialNum() > 0) screenFlow().addTutorialLayer(this);
        startFever(cost);
        opening->removeFromParent(true);
    };
    // Without its "In" the opening would wait forever and the fever never start.
    if (!timeline->isAnimationInfoExists("In")) {
        begin();
        return;
    }
    // The callback is set before playing, so the end of "In" cannot pass without starting the
    // fever.
    timeline->setLastFrameCallback(begin);
    timeline->play("In", false);
}

void MainScene::startFever(int cost) {
    DataManager& data = DataManager::getInstance();
    if (data.getTutorialNum() > 0)
        schedule([this](float dt) { createItemLoop(dt); }, cfg::kTickSeconds, std::string(cfg::kCreateItemLoopKey));
    // The state is updated before getFeverCnt is read, so the share button shows the count as it
    // stands after this start.
    data.startFever(cost);
    playShareCount(data.getFeverCnt());

    engine::Node* view = getMainView();
    // A fever started while one runs extends it; its overlay and particles are not doubled.
    view->removeChildByName("FeverNode", true);
    view->removeChildByName("ParChara", true);

    engine::Node* overlay = engine::LayoutLoader::createNode(cfg::kFeverNodeLayout);
    overlay->setName("FeverNode");
    overlay->setPosition(visibleSize_.width / 2, visibleSize_.height / 2);
    view->addChild(overlay);

    engine::ParticleSystem* particles = engine::ParticleSystem::create(std::string(cfg::kFeverCharaParticle));
    particles->resetSystem();
    // SdPos is looked up directly under the view that also receives the particles, so its position
    // can be copied without conversion.
    if (engine::Node* sdPos = engine::find(view, "SdPos")) particles->setPosition(sdPos->getPosition());
    particles->setName("ParChara");
    view->addChild(particles);

    setShown(view, "BgUI/feverEffect", true);
    setShown(view, "Right", false);
    setShown(view, "Footer", false);

    // The decay stops before the mood is filled, which keeps it at 100 during the fever; endFever
    // schedules it again. The dispatch then reaches onMoodChanged, which reads the stored 100 and
    // plays the high face and the "good" colour.
    unschedule(cfg::kMoodSchedulerKey);
    data.setMood(100);
    engine::EventDispatcher::getInstance().dispatchCustomEvent(event_names::kMood);

    if (sdChara_) {
        sdChara_->setFeverFlg(true);
        sdChara_->fever();
    }
    schedule([this](float) { checkFeverEnd(); }, cfg::kTickSeconds, std::string(cfg::kFeverSchedulerKey));
}

void MainScene::checkFeverEnd() {
    // The comparison is strict, so the fever still runs in the second it is due to end: with an
    // end time of 1000 it stops at 1001. getItemInterval uses the matching <=, so the fast bubbles
    // last just as long.
    if (DataManager::getInstance().getFeverTime() < engine::Clock::now()) endFever();
}

void MainScene::endFever() {
    CustomAudioManager::getInstance().play(audio_channels::kBgm, cfg::kMainBgm);
    engine::Node* view = getMainView();
    setShown(view, "BgUI/feverEffect", false);
    view->removeChildByName("ParChara", true);
    view->removeChildByName("FeverNode", true);
    setShown(view, "Right", true);
    setShown(view, "Footer", true);
    if (sdChara_) {
        sdChara_->setFeverFlg(false);
        sdChara_->stay();
    }
    // The end time stays in the past, so without this the check would call endFever again on each
    // tick. The mood is not reset: it falls from its current value once the decay is back.
    unschedule(cfg::kFeverSchedulerKey);
    scheduleMoodDecay();
}
