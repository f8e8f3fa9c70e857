/*
 * Forwards launch, background and download-scene calls to the sharing and ad classes, so callers
 * need none of their headers. Only initAdsPlugin() reaches no service and just logs.
 */
#include "game/app/PendingServices.h"

#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "game/ads/plugin/ZumbraInterstitialModule.h"
#include "game/ads/ZumbraAdModule.h"
#include "game/share/NativeLauncher.h"

namespace {

// `call` becomes the subject of the logged sentence, so pass a noun phrase.
void notBuilt(std::string_view call) {
    engine::logInfo(std::string(call) + " is not built yet; the call does nothing");
}

} // namespace

namespace pending_services {

void initAdsPlugin() { notBuilt("the ads plug-in initialisation"); }
void initShareBridges() {
    NativeLauncher::initFacebook();
    NativeLauncher::initTwitter();
}
void countLaunch() { ZumbraAdModule::getInstance()->incrementCount("LAUNCH"); }
void saveAdCounts() { ZumbraAdModule::getInstance()->saveCount(); }
void showMakerInterstitial() { plugin::ZumbraInterstitialModule::getInstance()->showInterstitialView(); }

} // namespace pending_services
