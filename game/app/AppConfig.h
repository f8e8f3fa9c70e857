#pragma once
// Configuration of the application shell: names, ids and texts that are
// settings, not logic.

#include <string_view>

namespace app_config {

/// Window title and the engine's name for the view.
inline constexpr std::string_view kWindowName = "Pomeline";
/// The app's title (the title of every local notification and share) for Japanese players...
inline constexpr std::string_view kAppTitle = "ポムリーヌ";
/// ...and for everyone else.
inline constexpr std::string_view kEnglishAppTitle = "Pomeline";
/// The font the player's name is drawn in wherever it shows (script lines, the speaker tag, the name boxes).
inline constexpr std::string_view kPlayerNameFont = "ChiaroStd-B";
/// The analytics service's web-property id.
inline constexpr std::string_view kAnalyticsTrackerId = "UA-00000000-01";

/// Resource search paths: the English overrides come first on devices
/// that are not Japanese.
inline constexpr std::string_view kEnglishResourcePath = "res_en";
inline constexpr std::string_view kResourcePath = "res";

} // namespace app_config
