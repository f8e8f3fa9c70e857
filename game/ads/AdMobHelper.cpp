/*
 * Links rewarded videos in the game to the host: the singleton keeps one callback, showVideo()
 * asks the host to start a video, and the host's later report runs the callback through
 * afterPlayVideo().
 */
#include "game/ads/AdMobHelper.h"

#include <string>
#include <string_view>

#include "engine/host/HostBridge.h"
#include "engine/host/HostCallbacks.h"
#include "game/ads/AdsInstances.h"
#include "game/app/HostClasses.h"

AdMobHelper& AdMobHelper::getInstance() {
    AdMobHelper*& instance = ads_instances::adMobHelper();
    if (!instance) instance = new AdMobHelper();
    return *instance;
}

AdMobHelper::AdMobHelper() {
    // Registered before the host is asked to prepare videos, so that a report finds its handler.
    engine::HostCallbacks::getInstance().setCallback(std::string(host_class::kAdMobVideo), "afterPlayVideo",
                                                     [](auto) { afterPlayVideo(); });
    engine::HostBridge::callStaticVoid(host_class::kAdMobVideo, "createAdMobVideo", "()V");
}

bool AdMobHelper::hasVideo() { return engine::HostBridge::callStaticBool(host_class::kAdMobVideo, "hasVideo", "()Z"); }

bool AdMobHelper::showVideo(std::function<void()> callback) {
    // Stored before any video starts, so the report finds this callback and not the previous one.
    // It stays stored when no network starts a video.
    getInstance().callback_ = std::move(callback);
    for (std::string_view method : {"showAdMobVideo", "showAppLovinVideo", "showUnityAdVideo"}) {
        if (engine::HostBridge::callStaticBool(host_class::kAdMobVideo, method, "()Z")) return true;
    }
    return false;
}

void AdMobHelper::afterPlayVideo() {
    // A copy: the callback may start another video, which replaces the kept one.
    std::function<void()> callback = getInstance().callback_;
    if (callback) callback();
}
