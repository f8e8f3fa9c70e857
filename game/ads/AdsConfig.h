#pragma once
// Pacing and placement of the maker's ad module.

#include <string_view>

namespace ads_config {

/// The store key of the launch counter.
inline constexpr std::string_view kAppLaunchCountKey = "APP_LAUNCH_COUNT";
/// Start values of the countdowns: an interstitial every third album visit,
/// conversation and launch, after every chapter.
inline constexpr int kEveryThird = 3;
inline constexpr int kEveryStory = 1;
/// The self ad: 160 x 50 at the top right corner, anchored at its top right.
inline constexpr float kSelfAdWidth = 160;
inline constexpr float kSelfAdHeight = 50;
inline constexpr int kSelfAdKind = 1;
/// The maker's interstitial kind.
inline constexpr int kMakerInterstitialKind = 0;

} // namespace ads_config
