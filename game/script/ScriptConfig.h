#pragma once
// Fixed names and numbers of the script scenes: script folders, layouts,
// animation names, result effects and the desktop's scene changes.

#include <string_view>

namespace script_config {

// Script files.
inline constexpr std::string_view kStoryFolder = "data/story/";
inline constexpr std::string_view kTalkFolder = "data/talk/";
inline constexpr std::string_view kMovieFolder = "data/movie/";
inline constexpr std::string_view kTutorialTalkFile = "data/talk/tuto.csv";
inline constexpr std::string_view kStoryMode = "STORY";

// Script words.
inline constexpr std::string_view kEndName = "END";
inline constexpr std::string_view kEndNameWithReturn = "END\r";
inline constexpr std::string_view kChoiceWord = "select";
inline constexpr std::string_view kBlack = "black";
inline constexpr char kFigureSeparator = '@';
inline constexpr char kChoiceCountSeparator = ':';
/// Lines a script (a chapter, a special scene, a conversation) may show before it is ended all the
/// same (the longest shipped one shows under 50): a damaged or hostile script that loops cannot keep
/// the player in it.
inline constexpr int kMaxLinesPerScript = 1000;

// Layouts and their animations.
inline constexpr std::string_view kMarkerLayout = "node/TextMarkerNode.csb";
inline constexpr std::string_view kMarkerNext = "Next";
inline constexpr std::string_view kMarkerSkip = "Skip";
/// How long a line shows, whole, in skip mode before the next: 20 lines a second, each still seen.
inline constexpr float kSkipLineSeconds = 0.05f;
inline constexpr std::string_view kStillLayoutFormat = "node/still/%s.csb";
inline constexpr std::string_view kChoiceFadeIn = "FadeIn";
inline constexpr std::string_view kChoiceFadeOut = "FadeOut";
/// Choices take no tap for this long (frame time) after they appear: the click meant to move the
/// text on must not take a choice the player has not seen.
inline constexpr float kChoiceTapGuardSeconds = 0.3f;
inline constexpr std::string_view kOpeningLayout = "layer/OpLayer.csb";
/// The opening plays only when this picture is present.
inline constexpr std::string_view kOpeningPicture = "images/op/op_bg1.png";
inline constexpr float kOpeningSpeedFactor = 0.67f;
/// The "font" texts of the opening that get the localised "op_text<k>".
inline constexpr int kOpeningTextNumbers[] = {1, 2, 4, 5, 11};
/// The localised text of opening text k is "op_text<k>".
inline constexpr std::string_view kOpeningTextKeyPrefix = "op_text";
inline constexpr std::string_view kNameLayout = "layer/PlayerNameLayer.csb";
inline constexpr int kMaxPlayerNameCharacters = 10;
inline constexpr std::string_view kNameFont = "ChiaroStd-B";
inline constexpr float kNameFontSize = 34;
inline constexpr std::string_view kTalkResultLayout = "layer/TalkSelectLayer.csb";
inline constexpr std::string_view kMoodLayout = "node/MoodNode.csb";
inline constexpr std::string_view kMoodStay = "Stay";
inline constexpr std::string_view kMoodUp = "Up";
inline constexpr std::string_view kMoodDown = "Down";
inline constexpr std::string_view kMovieOfferLayout = "layer/CommonPopupLayer.csb";

// Talk results by love value.
inline constexpr int kExcellentLove = 15;
inline constexpr int kGoodLove = 10;
inline constexpr std::string_view kResultParticle = "images/particle/par_tentionup.plist";
inline constexpr std::string_view kTalkMusic = "talk.mp3";
/// Where the talk count label sits when the device is not Japanese.
inline constexpr float kTalkCountLabelX = 600;
inline constexpr float kTalkCountLabelY = 468;

// Layering inside the scenes.
inline constexpr int kButtonZOrder = 200;
inline constexpr int kOverlayZOrder = 1000;
inline constexpr int kNameLayerZOrder = 2000;
/// The flow after which a chapter's end starts a new lap.
inline constexpr int kLastFlowOfLap = 12;

} // namespace script_config
