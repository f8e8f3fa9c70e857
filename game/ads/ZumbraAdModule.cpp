/*
 * Paces interstitials with five countdowns, starts rewarded videos and controls the self-ad view,
 * passing the footer and the native ad straight on to AdMobManager. Events lower the counters
 * through incrementCount(), and showInterstitial() later turns the counters that ran out into at
 * most one request. The launch counter alone outlives the process: the constructor reads it from
 * the key-value store and saveCount() writes it back. The self-ad view belongs to the scene graph,
 * so this object keeps a plain pointer that the view's destruction callback clears.
 */
#include "game/ads/ZumbraAdModule.h"

#include "engine/base/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/EventDispatcher.h"
#include "game/ads/AdIds.h"
#include "game/ads/AdMobHelper.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/AdsConfig.h"
#include "game/ads/AdsInstances.h"
#include "game/ads/plugin/ZumbraAdModule.h"
#include "game/ads/plugin/ZumbraInterstitialModule.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/state/DataManager.h"
#include "game/state/EventNames.h"
#include "game/state/SavedRange.h"

namespace {

/// A counter found at 0 goes back to its start; true when it was due.
bool resetWhenDue(int value, int start, void (ZumbraAdModule::*set)(int), ZumbraAdModule& module) {
    // A counter still running is left untouched, so checks made between events do not disturb the
    // pacing.
    if (value != 0) return false;
    (module.*set)(start);
    return true;
}

/// The stored launch countdown, read as the nearest count it can hold: a
/// damaged value must not run the countdown past the int range.
int storedLaunchCount() {
    // Without a stored value the countdown starts at its full 3, as it does after a reset.
    const int stored =
        engine::KeyValueStore::getInstance().getIntegerForKey(ads_config::kAppLaunchCountKey, ads_config::kEveryThird);
    std::vector<std::string> corrections;
    // The accepted range is 0 to 3: a stored -7 is read as 0 and is due at the next check, a
    // stored 50 is read as 3.
    const int count =
        saved_range::clamp(ads_config::kAppLaunchCountKey, stored, {0, ads_config::kEveryThird}, corrections);
    if (!corrections.empty()) engine::logWarning("stored " + saved_range::describe(corrections));
    return count;
}

/// The launch count is stored and counted down before the launch's first room entry, which looks at
/// no counter: a launch that never comes back to the room passes 0 over unchecked. Below 0 it is
/// therefore still due, or it would stay below 0 in the store for good.
bool resetLaunchCountWhenDue(ZumbraAdModule& module) {
    // With the counter at 1, a launch lowers it to 0 and the next check resets it to 3; at -2 it
    // is treated the same way.
    if (module.getAppLaunchCnt() > 0) return false;
    module.setAppLaunchCnt(ads_config::kEveryThird);
    return true;
}

} // namespace

ZumbraAdModule* ZumbraAdModule::getInstance() {
    // A reference to the shared slot, so the assignment below is also seen by code that reads
    // ads_instances directly, such as the self ad's destruction callback.
    ZumbraAdModule*& instance = ads_instances::zumbraAdModule();
    // The slot is filled only after the constructor has returned. Nothing the constructor runs may
    // call getInstance(), or it would find the slot empty and build a second object.
    if (!instance) instance = new ZumbraAdModule();
    return instance;
}

ZumbraAdModule::ZumbraAdModule()
    : ItemCompCnt_(ads_config::kEveryThird), AppLaunchCnt_(storedLaunchCount()), FromAlbumCnt_(ads_config::kEveryThird),
      FromTalkCnt_(ads_config::kEveryThird), FromStory_(ads_config::kEveryStory) {
    // The results are dropped: the two calls are here so that both managers exist from launch on.
    AdMobHelper::getInstance();
    AdMobManager::getInstance();
    plugin::ZumbraInterstitialModule::getInstance()->createInterstitial(std::string(ad_ids::kMakerAppId),
                                                                        ads_config::kMakerInterstitialKind);
}

// Goes through the virtual getters and setters and has no floor. Three "ALBUM" events take that
// counter 3, 2, 1, 0, and the next check then finds it due.
void ZumbraAdModule::incrementCount(std::string_view key) {
    if (key == "ALBUM") setFromAlbumCnt(getFromAlbumCnt() - 1);
    if (key == "TALK") setFromTalkCnt(getFromTalkCnt() - 1);
    if (key == "ITEM") setItemCompCnt(getItemCompCnt() - 1);
    if (key == "LAUNCH") setAppLaunchCnt(getAppLaunchCnt() - 1);
    if (key == "STORY") setFromStory(getFromStory() - 1);
}

void ZumbraAdModule::showInterstitial() {
    bool due = false;
    // The |= operator evaluates its right side even when due is already true, so all five counters
    // are looked at. With || the first due counter would keep the others from being reset. If
    // album and talk both stand at 0, both return to 3 and one interstitial is requested.
    due |= resetWhenDue(getFromAlbumCnt(), ads_config::kEveryThird, &ZumbraAdModule::setFromAlbumCnt, *this);
    due |= resetWhenDue(getFromTalkCnt(), ads_config::kEveryThird, &ZumbraAdModule::setFromTalkCnt, *this);
    due |= resetWhenDue(getItemCompCnt(), ads_config::kEveryThird, &ZumbraAdModule::setItemCompCnt, *this);
    due |= resetLaunchCountWhenDue(*this);
    due |= resetWhenDue(getFromStory(), ads_config::kEveryStory, &ZumbraAdModule::setFromStory, *this);
    // Tested after the resets on purpose of order: a counter that runs out during the tutorial is
    // used up without an ad, and does not wait to fire when the tutorial ends.
    if (DataManager::getInstance().getTutorialNum() > 0) return;
    if (due) AdMobManager::getInstance().showInterstitialAd();
}

void ZumbraAdModule::saveCount() {
    engine::KeyValueStore::getInstance().setIntegerForKey(ads_config::kAppLaunchCountKey, getAppLaunchCnt());
}

bool ZumbraAdModule::showVideo() {
    // The result tells only whether a video started. The callback captures nothing, so it does not
    // depend on this object when it runs; it posts the finish event first and then resumes the
    // background music.
    return AdMobHelper::showVideo([] {
        engine::EventDispatcher::getInstance().dispatchCustomEvent(event_names::kMovieFinish);
        CustomAudioManager::getInstance().resume(audio_channels::kBgm);
    });
}

bool ZumbraAdModule::getMovieReady() { return AdMobHelper::hasVideo(); }

plugin::ZumbraAdModule* ZumbraAdModule::createSelfAd() {
    // The host object is made by initWithSetting(), so that call has to precede position,
    // visibility and load, which are sent to that object.
    plugin::ZumbraAdModule* view = plugin::ZumbraAdModule::create();
    const std::string app(ad_ids::kMakerAppId);
    view->initWithSetting(app, app, {{0, 0}, {ads_config::kSelfAdWidth, ads_config::kSelfAdHeight}},
                          ads_config::kSelfAdKind, false);
    // Replaces the origin placement made by initWithSetting(): position and anchor (1, 1) put the
    // view's top right corner on the screen's.
    view->setPosition({1, 1}, {1, 1});
    // Hidden before loading starts, so the ad does not appear until showSelfAd() is called.
    view->setVisible(false);
    view->load();
    view->setOnDestroyed([](plugin::ZumbraAdModule* gone) {
        // Reads the slot instead of calling getInstance(), which would build a new module if the
        // view outlives the old one.
        if (ZumbraAdModule* module = ads_instances::zumbraAdModule()) module->forgetSelfAd(gone);
    });
    selfAd_ = view;
    return view;
}

void ZumbraAdModule::forgetSelfAd(const plugin::ZumbraAdModule* gone) {
    // The comparison matters when a second view was created before the first was destroyed: the
    // late farewell of the first must not clear the pointer to the second.
    if (selfAd_ == gone) selfAd_ = nullptr;
}

void ZumbraAdModule::showSelfAd() {
    if (selfAd_) selfAd_->setVisible(true);
}

void ZumbraAdModule::hideSelfAd() {
    if (selfAd_) selfAd_->setVisible(false);
}

void ZumbraAdModule::showBannerBottom() { AdMobManager::getInstance().showFooter(); }
void ZumbraAdModule::showNativeAd() { AdMobManager::getInstance().showNativeAd(); }
void ZumbraAdModule::hideNativeAd() { AdMobManager::getInstance().hideNativeAd(); }
