#pragma once
// Fixed names, links and numbers of the album, the character popup, the
// settings scene and the shared popups.

#include <cstdint>
#include <string_view>

#include "engine/base/Geometry.h"

namespace album_config {

// Links opened in the player's browser.
/// The studio's account page (the album's and the settings' "TwBtn").
inline constexpr std::string_view kStudioPageUrl = "https://twitter.com/pomeline_studio";
/// The promotion cell of the album and the first row of its chapter list.
inline constexpr std::string_view kPromotionUrl = "https://pomeline.example.com/apps/";
/// The terms of use ("RuleBtn" of the settings).
inline constexpr std::string_view kRulesUrl = "https://pomeline.example.com/terms/";
/// Where the review popup sends the player.
inline constexpr std::string_view kReviewUrl = "https://pomeline.example.com/review/";

// Layouts.
inline constexpr std::string_view kCommonPopupLayout = "layer/CommonPopupLayer.csb";
inline constexpr std::string_view kMovieFinishLayout = "layer/MoviePopupLayer.csb";
inline constexpr std::string_view kReviewLayout = "layer/ReviewPopup.csb";
inline constexpr std::string_view kPopupRootName = "PopupLayer";
inline constexpr std::string_view kConfigLayout = "scene/ConfigScene.csb";
inline constexpr std::string_view kConfigRootName = "ConfigScene";
inline constexpr std::string_view kAlbumLayout = "scene/AlbumScene.csb";
inline constexpr std::string_view kAlbumRootName = "AlbumScene";
inline constexpr std::string_view kChapterCellLayout = "node/AlbumStory.csb";
inline constexpr std::string_view kCharaPopupLayout = "layer/CharaPopupLayer.csb";
inline constexpr std::string_view kCharaPopupRootName = "AlbumPopupLayer";
inline constexpr std::string_view kStillLayoutFormat = "node/still/%s.csb";
inline constexpr std::string_view kFigureAnimation = "stay";
inline constexpr float kFigureScale = 0.86f;

// Pictures.
inline constexpr std::string_view kThumbnailFolder = "images/album/chara_thm/";
inline constexpr std::string_view kPromotionCell = "images/album/chara_thm/new_ad_album_01.png";
inline constexpr std::string_view kFreeTalkCell = "images/album/chara_thm/btn_freetalk2.png";
inline constexpr std::string_view kLockedCell = "images/album/chara_thm/btn_chara00.png";
inline constexpr std::string_view kSpVoiceUnlocked = "images/album/btn_spvoice.png";
inline constexpr std::string_view kSpVoiceLocked = "images/album/btn_spvoice2.png";
inline constexpr std::string_view kSpSceneUnlocked = "images/album/btn_spscene.png";
inline constexpr std::string_view kSpSceneLocked = "images/album/btn_spscene2.png";
inline constexpr std::string_view kStillSaveButton = "images/album/btn_still_dl.png";
/// Formatted with the still name: the picture handed to the host to save.
inline constexpr std::string_view kStillPictureFormat = "res/images/still/%s.png";
/// Formatted with the writable path and the character id.
inline constexpr std::string_view kIconPictureFormat = "%s/downloaded/images/album/twiicon/tw%02d.png";
/// Formatted with the character id: the icon shipped with the game, when the package brought none.
inline constexpr std::string_view kShippedIconFormat = "images/album/twiicon/tw%02d.png";

// Scripts and modes of the special scene.
inline constexpr std::string_view kSpecialFolder = "data/special/";
inline constexpr std::string_view kSpecialMode = "SPECIAL";
inline constexpr std::string_view kReplayMode = "ALBUM";
inline constexpr std::string_view kFreeTalkVoice = "freetalk";
inline constexpr std::string_view kAlbumMusic = "main.mp3";
inline constexpr std::string_view kShareVoice = "VOICE";
inline constexpr std::string_view kShareScene = "SCENE";
inline constexpr std::string_view kAdPacingAlbum = "ALBUM";

// The album grid and list.
inline constexpr float kCellWidth = 229;
inline constexpr float kCellHeight = 354;
inline constexpr int kCellsPerRow = 3;
/// The cell's name, on the plate at the foot of its picture.
inline constexpr float kCellNameFontSize = 17;
inline constexpr engine::Vec2 kCellNamePosition{114.5f, 39};
inline constexpr engine::Color4B kCellNameColor{90, 62, 68, 255};
inline constexpr std::string_view kGridName = "CharactorLayout";
inline constexpr std::string_view kCharaPopupName = "CharaPopup";
inline constexpr std::string_view kLockedTitle = "？？？";
inline constexpr std::uint8_t kLockedOpacity = 128;
inline constexpr engine::Color3B kIdleTabColor{180, 180, 150};
inline constexpr engine::Color4B kChapterOutline{120, 120, 120, 255};
inline constexpr int kChapterOutlineSize = 3;
inline constexpr float kChapterLineHeight = 42;

// Layering and timing.
inline constexpr int kPopupZOrder = 10000;
inline constexpr int kVoicePopupZOrder = 1000;
inline constexpr int kStillPanelZOrder = 100;
inline constexpr int kStillButtonZOrder = 200;
inline constexpr int kNameBoxZOrder = 2000;
/// How long a replay popup stays under the fade before it goes.
inline constexpr float kReplayPopupSeconds = 1.0f;

// Texts.
inline constexpr float kPopupLineHeight = 50;
inline constexpr float kCharaTextLineHeight = 30;
inline constexpr float kMovieFinishEnglishFontSize = 28;
inline constexpr float kConfigSubtitleFontSize = 20;
inline constexpr engine::Size kNameBoxSize{340, 60};
inline constexpr engine::Vec2 kNameBoxPosition{175, -90};
inline constexpr std::string_view kNameFont = "ChiaroStd-B";
inline constexpr float kNameFontSize = 30;
inline constexpr int kMaxNameCharacters = 10;

} // namespace album_config
