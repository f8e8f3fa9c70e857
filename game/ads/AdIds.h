#pragma once
// The advertising configuration: every network id and key per ad size, and
// the app identifier the maker's ad module knows the game by. Settings of
// the accounts, not logic; nothing else in the code names an id.

#include <string_view>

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

inline constexpr NetworkIds kFooter = {"ca-app-pub-3940256099942544/6300978111", "1111111111111111_2222222222222222",
                                       "", "a6eca9dd074372c898dd1df549301f277c53f2b9", 3172};
inline constexpr NetworkIds kRectangle = {"ca-app-pub-3940256099942544/6300978112", "", "",
                                          "a6eca9dd074372c898dd1df549301f277c53f2b9", 3174};
inline constexpr NetworkIds kInterstitial = {"ca-app-pub-3940256099942544/1033173712",
                                             "1111111111111111_3333333333333333", "",
                                             "8c278673ac6f676dae60a1f56d16dad122e23516", 213206};
inline constexpr NetworkIds kNative = {"", "", "", "", 0};

/// The app identifier passed to the maker's self ad and interstitial.
inline constexpr std::string_view kMakerAppId = "org.pomeline.game";

} // namespace ad_ids
