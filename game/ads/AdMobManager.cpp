/*
 * Keeps one table row per ad size and turns game requests and host reports into calls on that
 * row's network objects. The constructor fills the table and registers the host callbacks;
 * getInstance() then creates the first ads. A load report sets the row's loaded flag, while a
 * failure report creates the same size with the following network. Show and hide requests set the
 * visible flag. Both flags meet in render(), which sends the resulting state to the host, so a
 * banner may be requested before or after it loads.
 */
#include "game/ads/AdMobManager.h"

#include <string>

#include "engine/host/HostBridge.h"
#include "engine/host/HostCallbacks.h"
#include "game/ads/AdIds.h"
#include "game/ads/AdsInstances.h"
#include "game/app/HostClasses.h"

namespace {

// AppLovin keeps its default object, since it takes no id from the game.
AdConfig rowOf(const ad_ids::NetworkIds& ids) {
    AdConfig row;
    row.adMob = AdMob(std::string(ids.adMob));
    row.facebook = Facebook(std::string(ids.facebook));
    row.nend = Nend(std::string(ids.nendApiKey), ids.nendSpotId);
    return row;
}

int sizeArgument(std::span<const engine::HostValue> arguments) {
    // A missing first argument, or one that is not an int, becomes -1. That is no key of the
    // table, so onLoaded() and onFailed() ignore the report.
    const int* size = arguments.empty() ? nullptr : std::get_if<int>(&arguments[0]);
    return size ? *size : -1;
}

} // namespace

AdMobManager& AdMobManager::getInstance() {
    AdMobManager*& instance = ads_instances::adMobManager();
    if (!instance) {
        instance = new AdMobManager();
        // The first ads are made once the manager exists: their callbacks may reach it.
        instance->changeAd(kAdMob, AdAbstract::kFooter);
        instance->changeAd(kAdMob, AdAbstract::kRectangle);
        instance->changeAd(kAdMob, AdAbstract::kInterstitial);
        // Native ads start at AppLovin, the one network here whose loadNativeAds() calls the host:
        // create() with size 3 ends in loadNativeAds(1).
        instance->changeAd(kAppLovin, AdAbstract::kNative);
    }
    return *instance;
}

AdMobManager::AdMobManager() {
    table_[AdAbstract::kFooter] = rowOf(ad_ids::kFooter);
    table_[AdAbstract::kRectangle] = rowOf(ad_ids::kRectangle);
    table_[AdAbstract::kInterstitial] = rowOf(ad_ids::kInterstitial);
    table_[AdAbstract::kNative] = rowOf(ad_ids::kNative);
    installHostCallbacks();
}

void AdMobManager::installHostCallbacks() {
    auto& callbacks = engine::HostCallbacks::getInstance();
    auto loaded = [](auto arguments) { getInstance().onLoaded(sizeArgument(arguments)); };
    // Only the size is read from a failure report, so each registration binds the network it
    // belongs to.
    auto failedWith = [](AdType type) {
        return [type](auto arguments) { getInstance().onFailed(type, sizeArgument(arguments)); };
    };
    callbacks.setCallback(std::string(host_class::kAdMob), "onAdLoaded", loaded);
    callbacks.setCallback(std::string(host_class::kFacebookAds), "onAdLoaded", loaded);
    callbacks.setCallback(std::string(host_class::kAppLovin), "onAdLoaded", loaded);
    callbacks.setCallback(std::string(host_class::kNend), "onReceiveAd", loaded);
    callbacks.setCallback(std::string(host_class::kAdMob), "onAdFailedToLoad", failedWith(kAdMob));
    callbacks.setCallback(std::string(host_class::kFacebookAds), "onError", failedWith(kFacebook));
    callbacks.setCallback(std::string(host_class::kAppLovin), "onError", failedWith(kAppLovin));
    // Reports the game has nothing to do with; set so that they are not logged as dropped.
    auto nothing = [](auto) {};
    for (const char* method : {"onAdOpened", "onAdClosed", "onAdLeftApplication"})
        callbacks.setCallback(std::string(host_class::kAdMob), method, nothing);
    callbacks.setCallback(std::string(host_class::kFacebookAds), "onAdClicked", nothing);
    for (const char* method : {"onFailedToReceiveAd", "onClick", "onDismissScreen"})
        callbacks.setCallback(std::string(host_class::kNend), method, nothing);
}

AdPosition AdMobManager::positionFor(AdSize size) {
    if (size == AdAbstract::kFooter) return {0.5f, 0.0f, 0.5f, 0.0f};
    if (size == AdAbstract::kRectangle) return {0.5f, 0.04f, 0.5f, 0.0f};
    return {};
}

void AdMobManager::changeAd(AdType type, AdSize size) {
    const auto row = table_.find(size);
    if (row == table_.end()) return;
    // The network objects hold just ids and a host class name, so a copy makes the same host calls
    // as the row itself.
    AdConfig copy = row->second;
    const AdPosition position = positionFor(size);
    switch (type) {
    case kAdMob:
        copy.adMob.create(size, position);
        break;
    case kFacebook:
        copy.facebook.create(size, position);
        break;
    case kAppLovin:
        copy.appLovin.create(size, position);
        break;
    case kNend:
        copy.nend.create(size, position);
        break;
    default:
        break;
    }
}

void AdMobManager::showFooter() {
    table_[AdAbstract::kFooter].visible = 1;
    render();
}

void AdMobManager::hideFooter() {
    table_[AdAbstract::kFooter].visible = 0;
    render();
}

void AdMobManager::showRect() {
    // The footer's flag is cleared and rendered first, so the footer is hidden before the
    // rectangle can appear.
    hideFooter();
    table_[AdAbstract::kRectangle].visible = 1;
    render();
}

void AdMobManager::hideRect() {
    table_[AdAbstract::kRectangle].visible = 0;
    render();
    // Marks the footer as wanted even if it was hidden before showRect().
    showFooter();
}

void AdMobManager::render() {
    // A row with visible 1 and loaded 0 takes the hide branch; onLoaded() later sets loaded and
    // renders again, which shows it. AppLovin is left out because its banner methods are empty.
    for (auto& [size, row] : table_) {
        // Each host class shows or hides only a banner it has.
        if (row.visible == 1 && row.loaded == 1) {
            row.adMob.showBanner(size);
            row.facebook.showBanner(size);
            row.nend.showBanner(size);
        } else {
            row.adMob.hideBanner(size);
            row.facebook.hideBanner(size);
            row.nend.hideBanner(size);
        }
    }
}

void AdMobManager::showInterstitialAd() {
    AdConfig& row = table_[AdAbstract::kInterstitial];
    // Each false answer moves on to the next network. Nend's answer is dropped because nothing
    // follows it.
    if (row.adMob.showInterstitial()) return;
    if (row.facebook.showInterstitial()) return;
    if (row.appLovin.showInterstitial()) return;
    row.nend.showInterstitial();
}

void AdMobManager::showNativeAd() {
    // Showing and hiding are one host method with a boolean; the table and render() play no part
    // in it.
    engine::HostBridge::callStaticVoid(host_class::kAppActivity, "showNativeAd", "(Z)V", {true});
}

void AdMobManager::hideNativeAd() {
    engine::HostBridge::callStaticVoid(host_class::kAppActivity, "showNativeAd", "(Z)V", {false});
}

const AdConfig* AdMobManager::getConfig(AdSize size) const {
    // The pointer leads into the table, so later flag changes show through it. Rows are not
    // erased, which keeps it valid as long as the manager lives.
    const auto row = table_.find(size);
    return row == table_.end() ? nullptr : &row->second;
}

void AdMobManager::onLoaded(AdSize size) {
    const auto row = table_.find(size);
    if (row == table_.end()) return;
    row->second.loaded = 1;
    render();
}

// An AdMob interstitial that fails arrives as (0, 2) and becomes changeAd(1, 2), so Facebook
// creates it.
void AdMobManager::onFailed(AdType failed, AdSize size) {
    if (table_.find(size) == table_.end()) return;
    // Nend is the end of the chain; its failures are not reported here.
    if (failed >= kAdMob && failed < kNend) changeAd(failed + 1, size);
}
