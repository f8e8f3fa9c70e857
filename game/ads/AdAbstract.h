#pragma once
// One ad network as the game sees it: a host class that makes banners,
// interstitials and native ads. Each network class calls its own host class;
// a host method that cannot be found makes the call a no-op.

#include <memory>
#include <string>

namespace engine {
class HostObject;
}

/// Where a banner goes: x, y as fractions of the screen (y = 0 at the bottom)
/// and its anchor. Only x and y reach the host.
struct AdPosition {
    float x = 0;
    float y = 0;
    float anchorX = 0;
    float anchorY = 0;

    /// Places `view` (a host view; null does nothing) through the host's AdBase.
    void setPosition(const std::shared_ptr<engine::HostObject>& view) const;
};

class AdAbstract {
public:
    /// Ad sizes, as the host reports them too.
    enum Size : int { kFooter = 0, kRectangle = 1, kInterstitial = 2, kNative = 3 };

    virtual ~AdAbstract() = default;
    virtual void createBanner(int size, AdPosition position) = 0;
    virtual void createInterstitial() = 0;
    /// Whether an interstitial was shown.
    virtual bool showInterstitial() = 0;
    virtual void showBanner(int size) = 0;
    virtual void hideBanner(int size) = 0;
    virtual void loadNativeAds(int count) = 0;

    /// Sizes 0 and 1: a banner at `position`; 2: the interstitial; 3: one native ad; others nothing.
    void create(int size, AdPosition position);
};
