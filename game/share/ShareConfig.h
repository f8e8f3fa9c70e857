#pragma once
// Configuration of sharing: the links and the title every post carries.

#include <string_view>

#include "config/BuildConfiguration.h"
#include "game/app/AppConfig.h"

namespace share_config {

/// The title passed to the host with every post, for Japanese players and for everyone else.
inline constexpr std::string_view kAppTitle = app_config::kAppTitle;
inline constexpr std::string_view kEnglishAppTitle = app_config::kEnglishAppTitle;
/// The store's short link, put where a share text says "##STORE_URL##".
inline constexpr std::string_view kStoreShortUrl = build_config::kStoreShortUrl;
/// The store page passed to the host as every post's link.
inline constexpr std::string_view kStoreUrl = build_config::kStoreUrl;
/// The mark in a share text that the short link replaces.
inline constexpr std::string_view kStoreUrlMark = "##STORE_URL##";
/// The file the share screenshot is written to, in the writable path.
inline constexpr std::string_view kScreenshotFile = "share.png";
/// Scale of the screenshot on the share layer.
inline constexpr float kScreenshotScale = 0.4f;

} // namespace share_config
