#include "game/app/PendingServices.h"

#include <string>
#include <string_view>

#include "engine/base/Log.h"

namespace {

void notBuilt(std::string_view call) {
    engine::logInfo(std::string(call) + " is not built yet; the call does nothing");
}

} // namespace

namespace pending_services {

void initAdsPlugin() { notBuilt("the ads plug-in initialisation"); }
void initShareBridges() { notBuilt("NativeLauncher::initFacebook / initTwitter"); }
void countLaunch() { notBuilt("ZumbraAdModule::incrementCount(\"LAUNCH\")"); }
void saveAdCounts() { notBuilt("ZumbraAdModule::saveCount"); }
void showMakerInterstitial() { notBuilt("ZumbraInterstitialModule::showInterstitialView"); }

} // namespace pending_services
