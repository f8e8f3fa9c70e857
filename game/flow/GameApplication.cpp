#include "game/flow/GameApplication.h"

#include <array>

#include "config/BuildConfiguration.h"
#include "engine/base/Clock.h"
#include "engine/host/Device.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/network/TransportPolicy.h"
#include "engine/scene/Director.h"
#include "engine/ui/ButtonFeedback.h"
#include "game/app/AppConfig.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/LanguageManager.h"
#include "game/app/LocalNotification.h"
#include "game/app/MessageDialogs.h"
#include "game/app/ScreenFlow.h"
#include "game/download/DownloadScene.h"
#include "game/state/DataManager.h"
#include "game/state/StateConfig.h"

namespace {

// The texts are the game's own content.
constexpr std::array<GameApplication::Notification, 4> kNotifications{{
    {GameApplication::kTalkRecoveredTag, 0, "会話数が回復したよ……僕に会いに来て……",
     "Your talks are back... come and see me..."},
    {1, 10800, "インストールしてくれてありがとう…これから僕のことよろしくね…",
     "Thanks for installing... please take care of me from now on..."},
    {2, 86400, "今日もお疲れ様……、2日目の…ログインボイス聞いてくれないかな…？",
     "Good work today... won't you listen to my day-two login voice...?"},
    {3, 172800, "いつもありがとう……今から家来てよ……", "Thanks as always... come over now..."},
}};

/// The periodic save's timer belongs to the whole run, not to a screen or to one application object.
constexpr char kPeriodicSaveOwner = 0;

/// Tutorial steps run from 1 to 12; 0 (or past 12) means no tutorial runs.
constexpr int kLastTutorialStep = 12;

void schedule(const GameApplication::Notification& notification, long delay) {
    LocalNotification::Data* data = LocalNotification::Data::create();
    if (!data) return;
    data->setFireDate(delay);
    const bool japanese = LanguageManager::getCurrentLanguage() == LanguageManager::kJapanese;
    data->setAlertAction(std::string(japanese ? app_config::kAppTitle : app_config::kEnglishAppTitle));
    data->setAlertBody(std::string(japanese ? notification.body : notification.englishBody));
    LocalNotification::scheduleLocal(data, notification.tag);
}

} // namespace

WindowSettings GameApplication::getWindowSettings() {
    WindowSettings settings;
    settings.name = app_config::kWindowName;
    return settings;
}

bool GameApplication::applicationDidFinishLaunching() {
    const WindowSettings settings = getWindowSettings();
    // A release build talks https only, the development server included.
    engine::setPlainHttpToLoopbackAllowed(build_config::kPlainHttpToLoopback);
    screenFlow().initShareBridges();
    engine::Director& director = engine::Director::getInstance();
    director.setAnimationInterval(settings.frameInterval);
    director.setDesignResolutionSize(settings.designSize);

    engine::FileUtils& files = engine::FileUtils::getInstance();
    if (!engine::Device::isJapanese()) files.addSearchPath(std::string(app_config::kEnglishResourcePath));
    files.addSearchPath(std::string(app_config::kResourcePath));
    engine::setButtonFeedbackSound([] { CustomAudioManager::getInstance().play(audio_channels::kButton, ""); });
    installMessageDialogs();

    screenFlow().countAdPacing("LAUNCH");
    LocalNotification::clearAllLocal();

    engine::AnalyticsSink& analytics = engine::Analytics::get();
    analytics.createTracker(app_config::kAnalyticsTrackerId);
    analytics.startSession();
    // A crash or a killed window loses at most a minute of play. Frame time
    // stops in the background, where the state has just been saved anyway.
    director.getScheduler().schedule(
        [](float) {
            if (DataManager::isBuilt()) DataManager::getInstance().saveProgress();
        },
        &kPeriodicSaveOwner, app_config::kPeriodicSaveSeconds, std::string(app_config::kPeriodicSaveKey), false);
    // After the tracker exists: the first screen logs its view as it is built.
    director.runWithScene(DownloadScene::createScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance().stopAnimation();
    // Music and a voice line hold where they are instead of playing to a minimised window.
    engine::AudioEngine::get().pauseAll();
    int tutorialStep = DataManager::getInstance().getTutorialNum();
    // Mid-tutorial state is never saved: the next launch starts the tutorial again.
    if (tutorialStep == 0 || tutorialStep > kLastTutorialStep) saveState();
    scheduleNotifications();
    screenFlow().saveAdCounts();
}

void GameApplication::saveState() {
    DataManager& data = DataManager::getInstance();
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    const std::int32_t now = engine::Clock::now();
    // One transaction: a kill part-way never pairs a new item count with an old state.
    store.commit(engine::KeyValueStore::Batch()
                     .setInteger(state_config::kLaunchTimeKey, now)
                     .setInteger(state_config::kItemCountKey, data.getItemCount())
                     .setInteger(state_config::kBackgroundTimeKey, now)
                     .setString(state_config::kSaveDataKey, data.getSaveDataText()));
}

void GameApplication::scheduleNotifications() {
    DataManager& data = DataManager::getInstance();
    const long untilTalkRecovered = static_cast<long>(data.getTalkRecoveryTime()) - engine::Clock::now();
    if (untilTalkRecovered > 0 && data.getPushConfig("Talk")) schedule(kNotifications[0], untilTalkRecovered);
    // The welcome messages follow FirstLaunch alone. It turns false in memory
    // only: the state was saved above, so a process killed now schedules
    // them again on its next run.
    if (data.getFirstLaunch()) {
        for (std::size_t i = 1; i < kNotifications.size(); ++i)
            schedule(kNotifications[i], kNotifications[i].delay);
        data.setFirstLaunch(false);
    }
}

void GameApplication::applicationWillEnterForeground() {
    LocalNotification::clearAllLocal();
    engine::Director::getInstance().startAnimation();
    engine::AudioEngine::get().resumeAll();
    DataManager& data = DataManager::getInstance();
    // Before the first save outside the tutorial there is no stored moment;
    // reading it as 0 (1970) would make the room's daily reset hand out the
    // daily allowances again on every return, so the value in memory stays.
    const int launchTime = engine::KeyValueStore::getInstance().getIntegerForKey(state_config::kLaunchTimeKey);
    if (launchTime != 0) data.setLaunchTime(launchTime);
    data.updateAllStatus();
}
