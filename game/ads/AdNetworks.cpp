#include "game/ads/AdNetworks.h"

#include <string_view>

#include "engine/host/HostBridge.h"
#include "game/app/HostClasses.h"

namespace {

using engine::HostBridge;

constexpr std::string_view kCreateBannerById = "(Ljava/lang/String;I)Landroid/view/View;";
constexpr std::string_view kCreateBannerBySpot = "(ILjava/lang/String;I)Landroid/view/View;";
constexpr std::string_view kCreateInterstitialById = "(Ljava/lang/String;I)V";
constexpr std::string_view kCreateInterstitialBySpot = "(Ljava/lang/String;II)V";
constexpr std::string_view kSizeOnly = "(I)V";
constexpr std::string_view kShown = "()Z";

// AdMob and Facebook take the same calls, each on its own host class.
void createBannerById(std::string_view hostClass, const std::string& id, int size, const AdPosition& position) {
    position.setPosition(HostBridge::callStaticObject(hostClass, "createBanner", kCreateBannerById, {id, size}));
}
void createInterstitialById(std::string_view hostClass, const std::string& id) {
    HostBridge::callStaticVoid(hostClass, "createInterstitial", kCreateInterstitialById,
                               {id, static_cast<int>(AdAbstract::kInterstitial)});
}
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

void AdMob::createBanner(int size, AdPosition position) { createBannerById(host_class::kAdMob, id_, size, position); }
void AdMob::createInterstitial() { createInterstitialById(host_class::kAdMob, id_); }
bool AdMob::showInterstitial() { return showInterstitialOn(host_class::kAdMob); }
void AdMob::showBanner(int size) { showBannerOn(host_class::kAdMob, size); }
void AdMob::hideBanner(int size) { hideBannerOn(host_class::kAdMob, size); }

void Facebook::createBanner(int size, AdPosition position) {
    createBannerById(host_class::kFacebookAds, id_, size, position);
}
void Facebook::createInterstitial() { createInterstitialById(host_class::kFacebookAds, id_); }
bool Facebook::showInterstitial() { return showInterstitialOn(host_class::kFacebookAds); }
void Facebook::showBanner(int size) { showBannerOn(host_class::kFacebookAds, size); }
void Facebook::hideBanner(int size) { hideBannerOn(host_class::kFacebookAds, size); }

void AppLovin::createInterstitial() { createInterstitialById(host_class::kAppLovin, id_); }
bool AppLovin::showInterstitial() { return showInterstitialOn(host_class::kAppLovin); }
void AppLovin::loadNativeAds(int count) {
    HostBridge::callStaticVoid(host_class::kAppLovin, "loadNativeAds", kSizeOnly, {count});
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
