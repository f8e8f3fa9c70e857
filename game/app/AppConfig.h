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

/// Seconds of play (frame time) between two saves of the progress besides
/// the moments the game saves on its own.
inline constexpr float kPeriodicSaveSeconds = 60.0f;
inline constexpr std::string_view kPeriodicSaveKey = "PeriodicSave";

/// The in-game message box, shown above every popup of the screen it opens on.
inline constexpr std::string_view kMessageDialogLayout = "layer/MessageDialog.csb";
inline constexpr int kMessageDialogZOrder = 30000;

/// The hero's face in the popups: "<folder><IconName><file>", one picture per
/// personality beside its figure kit, with the sign of what the popup offers.
inline constexpr std::string_view kPortraitFolder = "images/character/";
inline constexpr std::string_view kPlayPortraitFile = "/popup_play.png";
inline constexpr std::string_view kHeartPortraitFile = "/popup_heart.png";
/// The faces shown when no personality is current.
inline constexpr std::string_view kSharedPlayPortrait = "images/popup/img_popupchara2.png";
inline constexpr std::string_view kSharedHeartPortrait = "images/popup/img_popupchara_review.png";

} // namespace app_config
