#pragma once
// The host application's classes the game calls and is called back by, as
// paths below the host package. Sharing and ad classes live in sub-packages
// because both sides have a class named Facebook.

#include <string_view>

#include "engine/host/Device.h"

namespace host_class {

inline constexpr std::string_view kLocalNotification = "LocalNotification";
/// The main activity; the engine asks it for the device language itself.
inline constexpr std::string_view kAppActivity = engine::Device::kHostActivityClass;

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
