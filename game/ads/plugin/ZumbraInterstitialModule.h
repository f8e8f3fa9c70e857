#pragma once
// The maker's own interstitial, prepared at launch and shown after the
// start-up download. Static calls on the host class HostZumbraAdModule.

#include <string>

namespace plugin {

class ZumbraInterstitialModule {
public:
    static ZumbraInterstitialModule* getInstance();

    void createInterstitial(const std::string& name, int kind);
    void showInterstitialView();

private:
    ZumbraInterstitialModule() = default;
};

} // namespace plugin
