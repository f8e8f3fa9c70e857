/*
 * Translates the common ad operations into static calls on each network's host class.
 * AdAbstract::create() picks the operation from the size, and the network's override adds its own
 * ids and method signature. Creating a banner returns a host view, which goes straight to
 * AdPosition::setPosition() and is not kept here. Later show and hide calls therefore name the
 * banner by its size alone.
 */
#include "game/ads/AdNetworks.h"

#include <string_view>

#include "engine/host/HostBridge.h"
#include "game/app/HostClasses.h"

namespace {

using engine::HostBridge;

// These are JNI method descriptors. The arguments passed with each one must match it in order and
// type: this one takes a string and an int, hence {id_, size}, and returns a View.
constexpr std::string_view kCreateBannerById = "(Ljava/lang/String;I)Landroid/view/View;";
// Nend's banner method takes the spot id before the api key, while its interstitial method below
// takes the key first. The argument lists in Nend follow these two orders.
constexpr std::string_view kCreateBannerBySpot = "(ILjava/lang/String;I)Landroid/view/View;";
constexpr std::string_view kCreateInterstitialById = "(Ljava/lang/String;I)V";
constexpr std::string_view kCreateInterstitialBySpot = "(Ljava/lang/String;II)V";
constexpr std::string_view kSizeOnly = "(I)V";
constexpr std::string_view kShown = "()Z";

bool showInterstitialOn(std::string_view hostClass) {
    return HostBridge::callStaticBool(hostClass, "showInterstitial", kShown);
}
void showBannerOn(std::string_view hostClass, int size) {
    HostBridge::callStaticVoid(hostClass, "showBanner", kSizeOnly, {size});
}
void hideBannerOn(std::string_view hostClass, int size) {
    HostBridge::callStaticVoid(hostClass, "hideBanner", kSizeOnly, {size});
}

} // namespace

void AdPosition::setPosition(const std::shared_ptr<engine::HostObject>& view) const {
    if (!view) return;
    HostBridge::callStaticVoid(host_class::kAdBase, "setPosition", "(Landroid/view/View;FF)V", {view, x, y});
}

void AdAbstract::create(int size, AdPosition position) {
    switch (size) {
    case kFooter:
    case kRectangle:
        createBanner(size, position);
        break;
    case kInterstitial:
        createInterstitial();
        break;
    case kNative:
        loadNativeAds(1);
        break;
    default:
        break;
    }
}

void IdAdNetwork::createBanner(int size, AdPosition position) {
    position.setPosition(HostBridge::callStaticObject(hostClass_, "createBanner", kCreateBannerById, {id_, size}));
}
// The host method wants a size as well, so the constant 2 is passed as a plain int to fit the
// descriptor's I.
void IdAdNetwork::createInterstitial() {
    HostBridge::callStaticVoid(hostClass_, "createInterstitial", kCreateInterstitialById,
                               {id_, static_cast<int>(kInterstitial)});
}
bool IdAdNetwork::showInterstitial() { return showInterstitialOn(hostClass_); }
void IdAdNetwork::showBanner(int size) { showBannerOn(hostClass_, size); }
void IdAdNetwork::hideBanner(int size) { hideBannerOn(hostClass_, size); }

AdMob::AdMob(std::string id) : IdAdNetwork(host_class::kAdMob, std::move(id)) {}
Facebook::Facebook(std::string id) : IdAdNetwork(host_class::kFacebookAds, std::move(id)) {}
AppLovin::AppLovin() : IdAdNetwork(host_class::kAppLovin, {}) {}

// The one override that requests native ads; the other networks inherit or define an empty one.
void AppLovin::loadNativeAds(int count) {
    HostBridge::callStaticVoid(getHostClass(), "loadNativeAds", kSizeOnly, {count});
}

void Nend::createBanner(int size, AdPosition position) {
    position.setPosition(
        HostBridge::callStaticObject(host_class::kNend, "createBanner", kCreateBannerBySpot, {spotId_, apiKey_, size}));
}
void Nend::createInterstitial() {
    HostBridge::callStaticVoid(host_class::kNend, "createInterstitial", kCreateInterstitialBySpot,
                               {apiKey_, spotId_, static_cast<int>(kInterstitial)});
}
bool Nend::showInterstitial() { return showInterstitialOn(host_class::kNend); }
void Nend::showBanner(int size) { showBannerOn(host_class::kNend, size); }
void Nend::hideBanner(int size) { hideBannerOn(host_class::kNend, size); }
