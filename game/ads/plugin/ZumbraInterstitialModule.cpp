/*
 * Forwards two requests to static methods of the host class, so no host object is held and the
 * shared instance carries no state. createInterstitial comes first, as it prepares what
 * showInterstitialView shows.
 */
#include "game/ads/plugin/ZumbraInterstitialModule.h"

#include "engine/host/HostBridge.h"
#include "game/app/HostClasses.h"

namespace plugin {

ZumbraInterstitialModule* ZumbraInterstitialModule::getInstance() {
    static ZumbraInterstitialModule instance;
    return &instance;
}

void ZumbraInterstitialModule::createInterstitial(const std::string& name, int kind) {
    engine::HostBridge::callStaticVoid(host_class::kHostZumbraAdModule, "createInterstitial", "(Ljava/lang/String;I)V",
                                       {name, kind});
}

void ZumbraInterstitialModule::showInterstitialView() {
    engine::HostBridge::callStaticVoid(host_class::kHostZumbraAdModule, "showInterstitialView", "()V");
}

} // namespace plugin
