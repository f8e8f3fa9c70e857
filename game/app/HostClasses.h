#pragma once
// The host application's classes the game calls and is called back by, as
// paths below the host package. Sharing and ad classes live in sub-packages
// because both sides have a class named Facebook.

#include <string_view>

namespace host_class {

inline constexpr std::string_view kLocalNotification = "LocalNotification";
inline constexpr std::string_view kAppActivity = "AppActivity";

inline constexpr std::string_view kTwitter = "share/Twitter";
inline constexpr std::string_view kFacebookShare = "share/Facebook";
inline constexpr std::string_view kImage = "share/Image";

inline constexpr std::string_view kAdMob = "ads/AdMob";
inline constexpr std::string_view kFacebookAds = "ads/Facebook";
inline constexpr std::string_view kAppLovin = "ads/AppLovin";
inline constexpr std::string_view kNend = "ads/Nend";
inline constexpr std::string_view kAdBase = "ads/AdBase";
inline constexpr std::string_view kAdMobVideo = "ads/AdMobVideo";
inline constexpr std::string_view kHostZumbraAdModule = "ads/HostZumbraAdModule";

} // namespace host_class
