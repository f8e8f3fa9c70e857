#pragma once
// The advertising configuration: every network id and key per ad size, and
// the app identifier the maker's ad module knows the game by, from the
// configuration file (config/pomeline.json). Settings of the accounts, not
// logic; nothing else in the code names an id.

#include <string_view>

#include "config/BuildConfiguration.h"

namespace ad_ids {

struct NetworkIds {
    /// AdMob ad unit ("ca-app-pub-<16 digits>/<10 digits>", 38 characters); empty: none.
    std::string_view adMob;
    /// Facebook placement ("<16 digits>_<16 digits>", 33 characters); empty: none.
    std::string_view facebook;
    /// AppLovin takes no id from the game.
    std::string_view appLovin;
    /// Nend api key (40 hexadecimal characters) and spot id (six digits); empty and 0: none.
    std::string_view nendApiKey;
    int nendSpotId;
};

constexpr NetworkIds fromConfiguration(build_config::AdSlotIds slot) {
    return {slot.adMob, slot.facebook, "", slot.nendApiKey, slot.nendSpotId};
}

inline constexpr NetworkIds kFooter = fromConfiguration(build_config::footerAds);
inline constexpr NetworkIds kRectangle = fromConfiguration(build_config::rectangleAds);
inline constexpr NetworkIds kInterstitial = fromConfiguration(build_config::interstitialAds);
inline constexpr NetworkIds kNative = fromConfiguration(build_config::nativeAds);

/// The app identifier passed to the maker's self ad and interstitial.
inline constexpr std::string_view kMakerAppId = build_config::kMakerAppId;

} // namespace ad_ids
