#pragma once
// Banners, interstitials and the native ad view over four networks. Each
// size is created with the first network; a network that reports it could
// not load hands the size to the next (AdMob, Facebook, AppLovin, Nend). A
// banner shows only while it is both wanted and loaded. Interstitials ask
// the networks in turn until one shows. The host's callbacks arrive as
// native callbacks on the main thread; a size outside the table is ignored.
// Process-wide singleton, built on first use (which creates the first ads).

#include <map>

#include "game/ads/AdConfig.h"

class AdMobManager {
public:
    using AdSize = int;
    using AdType = int;
    enum Type : int { kAdMob = 0, kFacebook = 1, kAppLovin = 2, kNend = 3 };

    static AdMobManager& getInstance();

    /// Creates `size` with network `type` (the fallback's step).
    void changeAd(AdType type, AdSize size);
    void showFooter();
    void hideFooter();
    /// The rectangle takes the footer's place; hideRect gives it back.
    void showRect();
    void hideRect();
    /// Shows every size that is wanted and loaded, hides the others.
    void render();
    /// Asks AdMob, Facebook, AppLovin and Nend in turn; the first that shows ends it.
    void showInterstitialAd();
    void showNativeAd();
    void hideNativeAd();

    /// The row of `size`; null when the table has none.
    const AdConfig* getConfig(AdSize size) const;

    /// The host reported `size` loaded: loaded, then render().
    void onLoaded(AdSize size);
    /// The host reported that `failed` could not load `size`: the next network tries.
    void onFailed(AdType failed, AdSize size);

private:
    friend class AdsTesting;
    AdMobManager();
    void installHostCallbacks();
    static AdPosition positionFor(AdSize size);

    std::map<AdSize, AdConfig> table_;
};
