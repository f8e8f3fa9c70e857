/*
 * Builds the room and keeps it running. init loads the layout, caches its nodes and sets up what
 * stays for the room's life. onEnter refreshes what depends on the game state, charging the time
 * away before it shows the mood. Once the transition is over, the buttons, timers and tutorial or
 * login steps start. The exit callbacks stop the idle timer, remove listeners and store the time
 * from which the next onEnter measures. Counts, mood and tutorial step live in DataManager.
 */
#include "game/room/MainScene.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "engine/base/Clock.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Sprite.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/LanguageManager.h"
#include "game/app/ScreenFlow.h"
#include "game/room/RoomConfig.h"
#include "game/room/SdChara.h"
#include "game/state/DataManager.h"
#include "game/state/EventNames.h"
#include "game/state/StateConfig.h"

namespace {

namespace cfg = room_config;

std::string decimal(int value) { return std::to_string(value); }

/// Month and day of month in local time; the year is not part of a "day" here.
bool sameCalendarDay(std::time_t a, std::time_t b) {
    // localtime_r fills the caller's struct, so both results can be held side by side. 23:59 and
    // 0:01 are different days, though only two minutes apart.
    std::tm first{};
    std::tm second{};
    localtime_r(&a, &first);
    localtime_r(&b, &second);
    return first.tm_mon == second.tm_mon && first.tm_mday == second.tm_mday;
}

void setInert(engine::Widget* button, int opacity) {
    // Takes null, so callers can pass a button the layout may lack. The opacity must be 0 to 255
    // to survive the cast.
    if (!button) return;
    button->setTouchEnabled(false);
    button->setOpacity(static_cast<std::uint8_t>(opacity));
}

} // namespace

// ---- Build -------------------------------------------------------------------

engine::Scene* MainScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    MainScene* room = MainScene::create();
    if (!scene || !room) return nullptr;
    scene->addChild(room);
    return scene;
}

MainScene* MainScene::create() { return autoreleaseAfterInit(new MainScene()); }

// Found by the name init gives it, so it is null before init has added the view.
engine::Node* MainScene::getMainView() const { return getChildByName(cfg::kMainViewName); }

engine::Node* MainScene::getItemLayer() const {
    engine::Node* view = getMainView();
    return view ? engine::find(view, "ItemLayer") : nullptr;
}

bool MainScene::init() {
    if (!Layer::init()) return false;
    visibleSize_ = engine::Director::getInstance().getVisibleSize();
    engine::Analytics::get().logScreenView("9MainScene");

    engine::Node* view = engine::LayoutLoader::createNode(cfg::kMainSceneLayout);
    view->setName(std::string(cfg::kMainViewName));
    addChild(view);

    DataManager& data = DataManager::getInstance();
    // Puts the first decay off: the ticks of scheduleMoodDecay change nothing until this moment
    // has passed, so a newly built room doesn't lose mood at once.
    data.setNextMoodTime(engine::Clock::now() + cfg::kMoodDecayDelaySeconds);

    if (engine::Node* itemLayer = getItemLayer()) {
        itemLayer->setContentSize(visibleSize_);
        itemLayer->setPosition(0, 0);
        itemLayer->setAnchorPoint({0, 0});
        itemLayer->setLocalZOrder(cfg::kItemLayerZOrder);
    }
    // Optional: older layouts have no fixed caption.
    if (auto* caption = dynamic_cast<engine::Text*>(view->findNode("Header/StatusNameLabelFix")))
        caption->setString(LanguageManager::getString(cfg::kCharacterNameKey));

    lookUpNodes();
    if (!screenFlow().isVideoReady()) setInert(movieBtn_, cfg::kVideoNotReadyOpacity);
    setUpHeader();
    setUpRoom();
    createTouchCatcher();
    // Kept for the room's life: a covered or fading room ignores the keys, as it takes no touches then.
    listen(std::string(engine::key_commands::kAdvance), [this](const engine::CustomEvent&) {
        if (isRunning() && !engine::Director::getInstance().isInTransition()) tapNextItem();
    });
    return true;
}

void MainScene::lookUpNodes() {
    engine::Node* view = getMainView();
    movieBtn_ = engine::find<engine::Button>(view, "Footer/MovieBtn");
    albumBtn_ = engine::find<engine::Button>(view, "Footer/AlbumBtn");
    talkBtn_ = engine::find<engine::Button>(view, "Footer/TalkBtn");
    shareBtn_ = engine::find<engine::Button>(view, "Right/ShareBtn");
    configBtn_ = engine::find<engine::Button>(view, "Right/ConfigBtn");
    movieCountLabel_ = engine::find<engine::Text>(view, "Footer/MovieBtn/MovieCountLabel");
    talkCountLabel_ = engine::find<engine::Text>(view, "Footer/TalkBtn/TalkCountLabel");
    moodLabel_ = engine::find<engine::Text>(view, "Header/MoodNode/MoodLabel");
    timeLabel_ = engine::find<engine::Text>(view, "Footer/TalkBtn/TimeLabel");
    expBar_ = engine::find<engine::LoadingBar>(view, "Header/ExpBar");
    charaIcon_ = engine::find(view, "Header/CharaIcon");
    moodColor_ = engine::find(view, "MoodColor");
}

void MainScene::setUpHeader() {
    if (shareBtn_) {
        // Kept so that dailyCountScheduler can switch the button's animation later.
        shareTimeline_ = engine::LayoutLoader::createTimeline(cfg::kShareBtnLayout);
        shareBtn_->runAction(shareTimeline_);
    }
    if (charaIcon_) {
        faceTimeline_ = engine::LayoutLoader::createTimeline(cfg::kCharaFaceLayout);
        charaIcon_->runAction(faceTimeline_);
    }
    DataManager& data = DataManager::getInstance();
    if (talkCountLabel_) talkCountLabel_->setString(decimal(data.getTalkCount()));
}

void MainScene::setUpRoom() {
    DataManager& data = DataManager::getInstance();
    engine::Node* view = getMainView();
    const auto flow = data.flows.find(data.getCurrentFlow());
    const Flow current = flow != data.flows.end() ? flow->second : Flow{};

    if (auto* bg = engine::find<engine::Sprite>(view, "Bg"))
        bg->setTexture(std::string(cfg::kRoomBgFolder) + current.getRoomBg());

    schedule([this](float dt) { updateTime(dt); }, cfg::kSecondTimer, std::string(cfg::kUpdateTimeKey));
    if (expBar_) expBar_->setPercent(0);

    sdChara_ = SdChara::create();
    if (sdChara_) {
        sdChara_->setScale(cfg::kSdScale);
        view->addChild(sdChara_);
    }
    if (movieCountLabel_) movieCountLabel_->setString(decimal(data.getMovieCount()));

    engine::Timeline* talkIcon = engine::LayoutLoader::createTimeline(cfg::kTalkIconLayout);
    runAction(talkIcon);
    talkIcon->gotoFrameAndPlay(0, true);

    if (data.getMood() > 79) {
        if (engine::Node* holder = engine::find(view, "HighTensionPos")) {
            engine::ParticleSystem* particles = engine::ParticleSystem::create(std::string(cfg::kHighTensionParticle));
            particles->setName("HighTension");
            holder->addChild(particles);
        }
    }
    if (auto* name = engine::find<engine::Text>(view, "Header/StatusNameLabel"))
        name->setString(current.getCharaName());
}

void MainScene::createTouchCatcher() {
    touchCatcher_ = engine::Layout::create();
    touchCatcher_->setContentSize(visibleSize_);
    touchCatcher_->setTouchEnabled(true);
    // Without swallowing, touches go on to the bubbles and buttons as well; the catcher only needs
    // to know that a finger was there, to restart the idle count.
    touchCatcher_->setSwallowTouches(false);
    touchCatcher_->addTouchEventListener(
        [this](engine::Widget*, engine::TouchEventType type) { onCatcherTouch(type); });
    getMainView()->addChild(touchCatcher_);
}

void MainScene::onCatcherTouch(engine::TouchEventType type) {
    // Moves and cancelled touches change nothing: a cancelled touch leaves the timer stopped.
    if (type == engine::TouchEventType::Began) {
        // A resting finger stops the timer, so however long it is held no idle second is added;
        // the count begins again from 0 when it lifts.
        unschedule(cfg::kIdleAdKey);
    } else if (type == engine::TouchEventType::Ended) {
        idleSeconds_ = 0;
        if (!isScheduled(cfg::kIdleAdKey)) startIdleTimer();
    }
}

void MainScene::startIdleTimer() {
    schedule([this](float dt) { showInterstitialWhenDonotTouchScreen(dt); }, cfg::kSecondTimer,
             std::string(cfg::kIdleAdKey));
}

// ---- Entry -------------------------------------------------------------------

void MainScene::onEnter() {
    Layer::onEnter();
    DataManager& data = DataManager::getInstance();
    CustomAudioManager::getInstance().play(audio_channels::kBgm, cfg::kMainBgm);
    showExp();
    playShareCount(data.getFeverCnt());

    if (talkBtn_) {
        // Undoes the dimming of an earlier entry, since the count may have grown meanwhile; below
        // 1 the button is dimmed again.
        talkBtn_->setTouchEnabled(true);
        talkBtn_->setOpacity(255);
        if (data.getTalkCount() < 1) setInert(talkBtn_, cfg::kInertButtonOpacity);
    }
    // Fills the clock now; the timer from setUpRoom would first do so a tick later.
    updateTime(0);
    if (data.getMovieCount() < 1) setInert(movieBtn_, cfg::kInertButtonOpacity);

    // Must come before the label, the colour band and the face below, which all read the mood it
    // changes.
    applyTimeAway();
    createItem();

    if (moodLabel_) moodLabel_->setString(decimal(data.getMood()) + "%");
    showMoodBand();

    if (engine::Node* boost = engine::find(getMainView(), "Header/ExpBoostContainer")) {
        boost->setVisible(true);
        if (auto* badge = engine::find<engine::Text>(boost, "Bg/x2")) badge->setString(std::string(cfg::kExpBoostText));
    }
    const int mood = data.getMood();
    // 80 gives 'h', 79 and 40 give 'm', and 39 gives 'l'; showMoodBand splits at the same numbers.
    setFaceIcon(mood >= 80 ? 'h' : mood >= 40 ? 'm' : 'l');
    // Has to follow the talk button's reset above, which would otherwise open it to touches during
    // the tutorial.
    disableButtonsForTutorial();
    showAds();
    registerListeners();
}

void MainScene::applyTimeAway() {
    const int backgroundTime = engine::KeyValueStore::getInstance().getIntegerForKey(state_config::kBackgroundTimeKey);
    // A stored time of 0 or less means there is no exit to measure from. Both divisions below drop
    // the remainder: if a mood point cost 300 s, an absence of 1000 s would take 3 points. A clock
    // set back makes elapsed negative and raises the mood, which the upper limit catches.
    if (backgroundTime <= 0) return;
    DataManager& data = DataManager::getInstance();
    const int elapsed = engine::Clock::now() - backgroundTime;
    createItemComeBack(elapsed / state_config::kAwaySecondsPerItem);
    data.setItemCount(0);
    int mood = data.getMood() - elapsed / state_config::kAwaySecondsPerMood;
    if (mood < state_config::kMoodMin) mood = state_config::kMoodMin;
    if (mood > state_config::kMoodMax) mood = state_config::kMoodMax;
    data.setMood(mood);
}

void MainScene::showMoodBand() {
    if (!moodColor_) return;
    // A new timeline per entry; the previous one would otherwise run on beside it for the room's life.
    if (moodColorTimeline_) moodColor_->stopAction(moodColorTimeline_);
    moodColorTimeline_ = engine::LayoutLoader::createTimeline(cfg::kMoodColorLayout);
    moodColor_->runAction(moodColorTimeline_);
    const int mood = DataManager::getInstance().getMood();
    playMoodColor(mood >= 80 ? "good" : mood >= 40 ? "normal" : "bad");
}

void MainScene::setFaceIcon(char band) {
    if (!charaIcon_) return;
    auto* icon = engine::find<engine::ImageView>(charaIcon_, "Icon");
    if (!icon) return;
    DataManager& data = DataManager::getInstance();
    const auto flow = data.flows.find(data.getCurrentFlow());
    const std::string name = flow != data.flows.end() ? flow->second.getIconName() : std::string();
    icon->loadTexture(std::string(cfg::kHeaderIconFolder) + name + "_" + band + ".png");
}

void MainScene::disableButtonsForTutorial() {
    // Every step before the last keeps the player in the room: the steps that let him act on it (the
    // bubbles of steps 3 and 6) would otherwise let a button lead into a conversation with no way back.
    if (!keepsPlayerInRoom()) return;
    for (engine::Widget* button : {static_cast<engine::Widget*>(movieBtn_), static_cast<engine::Widget*>(albumBtn_),
                                   static_cast<engine::Widget*>(talkBtn_), static_cast<engine::Widget*>(configBtn_),
                                   static_cast<engine::Widget*>(shareBtn_)}) {
        if (button) button->setTouchEnabled(false);
    }
}

bool MainScene::keepsPlayerInRoom() {
    const int step = DataManager::getInstance().getTutorialNum();
    // Step 0 lies outside the tutorial, so it doesn't hold the player.
    return step >= 1 && step <= cfg::kTutorialLastInertStep;
}

void MainScene::showAds() {
    DataManager& data = DataManager::getInstance();
    screenFlow().showBannerBottom();
    // A false flag skips the interstitial for one entry only, as it is set back to true right
    // after.
    if (data.getInterstitial()) screenFlow().showInterstitial();
    data.setInterstitial(true);
    // The self ad is attached but hidden at once, while the native ad is shown;
    // onExitTransitionDidStart hides both.
    addChild(screenFlow().createSelfAd());
    screenFlow().hideSelfAd();
    screenFlow().showNativeAd();
}

// ---- Enter transition finished -------------------------------------------------

void MainScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    DataManager& data = DataManager::getInstance();
    if (talkCountLabel_) talkCountLabel_->setString(decimal(data.getTalkCount()));
    if (movieCountLabel_) movieCountLabel_->setString(decimal(data.getMovieCount()));
    attachButtons();

    schedule([this](float dt) { dailyCountScheduler(dt); }, cfg::kTickSeconds, std::string(cfg::kDailyCountKey));
    const int step = data.getTutorialNum();
    if (step == 0 || step > cfg::kTutorialFirstInertStep)
        schedule([this](float dt) { createItemLoop(dt); }, cfg::kTickSeconds, std::string(cfg::kCreateItemLoopKey));
    scheduleMoodDecay();

    if (step == 1 || step == 7 || step == cfg::kTutorialLastStep) screenFlow().addTutorialLayer(this);
    if (step == 0) prepareLogin();
    // Item::touch posts this event when its flight leaves all places empty; the answer is the same
    // prepareFever(0) that a fever login day calls.
    if (step >= 1 && step <= cfg::kTutorialLastStep)
        listen(std::string(event_names::kTutorialAllItem), [this](const engine::CustomEvent&) { prepareFever(0); });
    // The flag, which LoginBonusLayer::consumeReviewPoint can raise, is lowered here, so one
    // request gives one popup.
    if (data.getReviewFlg()) {
        screenFlow().addReviewPopup(this);
        data.setReviewFlg(false);
    }
    // Experience still at 0 on lap 2 marks the very start of the second round; once some is
    // earned, coming back doesn't show the layer.
    if (data.getLapCount() == 2 && data.getExp() == 0) screenFlow().addSecondRoundLayer(this);
    // A touch that ended during the transition may have started the timer already.
    if (!isScheduled(cfg::kIdleAdKey)) {
        idleSeconds_ = 0;
        startIdleTimer();
    }
    if (data.needShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene()) {
        // Cleared before the video is shown, so a later return to the room doesn't ask for it
        // again.
        data.setNeedShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene(false);
        screenFlow().showVideo();
    }
}

void MainScene::scheduleMoodDecay() {
    schedule(
        [](float dt) {
            DataManager& data = DataManager::getInstance();
            // Each tick only asks whether the time has come: decrementMood is called when the
            // stored moment lies in the past, not yet when it equals now.
            if (data.getNextMoodTime() < engine::Clock::now()) data.decrementMood(dt);
        },
        cfg::kTickSeconds, std::string(cfg::kMoodSchedulerKey));
}

// ---- Exit ----------------------------------------------------------------------

void MainScene::onExitTransitionDidStart() {
    screenFlow().hideSelfAd();
    screenFlow().hideNativeAd();
    unschedule(cfg::kIdleAdKey);
    // The kTutorialAllItem listener is added again after an enter transition, so leaving it here
    // would make a re-entered room answer twice. The key listener from init isn't in the list,
    // since entering again doesn't add it anew.
    engine::EventDispatcher& events = engine::EventDispatcher::getInstance();
    for (std::string_view name :
         {event_names::kExp, event_names::kMood, event_names::kTalkCount, event_names::kLevelUp, event_names::kJump,
          event_names::kFever, event_names::kMovieFinish, event_names::kMoodHighToMiddle, event_names::kMoodMiddleToLow,
          event_names::kTutorialAllItem, event_names::kComeBack})
        events.removeCustomEventListeners(name);
    Layer::onExitTransitionDidStart();
}

void MainScene::onExit() {
    // applyTimeAway subtracts this on the next entry, so time spent in other scenes counts as away
    // too.
    engine::KeyValueStore::getInstance().setIntegerForKey(state_config::kBackgroundTimeKey, engine::Clock::now());
    // Stopped a second time, since a touch ending after the exit transition began can start the
    // timer again through the catcher.
    unschedule(cfg::kIdleAdKey);
    Layer::onExit();
}

// ---- Timers --------------------------------------------------------------------

void MainScene::updateTime(float) {
    if (!timeLabel_) return;
    const long t = DataManager::getInstance().getRemainingTime();
    if (t <= 0) {
        // Setting the same text rebuilds its letters; the idle room keeps this one.
        if (timeLabel_->getString() != cfg::kClockZero) timeLabel_->setString(std::string(cfg::kClockZero));
        return;
    }
    char text[32];
    // Hours stand without padding, minutes and seconds with two digits: for 3725 s the parts are
    // 1, 62 % 60 = 2 and 5, so the label reads "1:02:05".
    std::snprintf(text, sizeof text, "%ld:%.2ld:%.2ld", t / 3600, t / 60 % 60, t % 60);
    timeLabel_->setString(text);
}

void MainScene::dailyCountScheduler(float) {
    DataManager& data = DataManager::getInstance();
    const std::time_t now = engine::Clock::now();
    // Checked on each tick, so a room left open over midnight gets its new day too.
    if (sameCalendarDay(data.getLaunchTime(), now)) return;
    data.recoverMovieCount();
    if (movieCountLabel_) movieCountLabel_->setString(decimal(data.getMovieCount()));
    data.setFeverCnt(state_config::kFeversPerDay);
    if (shareTimeline_) shareTimeline_->play("count2", true);
    // Moves the stored day on; otherwise the refill would be repeated on the following ticks.
    data.setLaunchTime(static_cast<int>(now));
}

void MainScene::showInterstitialWhenDonotTouchScreen(float) {
    // If the limit were 30, the 30th call in a row without a touch would show the ad, and the
    // count would begin again at 0.
    if (++idleSeconds_ >= cfg::kIdleSecondsForInterstitial) {
        idleSeconds_ = 0;
        screenFlow().showIdleInterstitial();
    }
    screenFlow().showNativeAd();
}
