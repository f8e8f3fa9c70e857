#pragma once
// Every fixed name and number of the room in one place: layout and picture
// names, timers, spawn intervals and the fever's look.

#include <string_view>

#include "game/state/StateConfig.h"

namespace room_config {

// Layouts.
inline constexpr std::string_view kMainSceneLayout = "scene/MainScene.csb";
inline constexpr std::string_view kMainViewName = "MainScene";
inline constexpr std::string_view kShareBtnLayout = "node/ShareBtn.csb";
inline constexpr std::string_view kCharaFaceLayout = "node/CharaFace.csb";
inline constexpr std::string_view kTalkIconLayout = "node/TalkIcon.csb";
inline constexpr std::string_view kMoodColorLayout = "node/MoodColorNode.csb";
inline constexpr std::string_view kMoodLabelLayout = "node/MoodLabel.csb";
inline constexpr std::string_view kExpHeartLayout = "node/ExpHeart.csb";
/// printf format with the place number 1..5.
inline constexpr const char* kSpeakNodeLayoutFormat = "node/SpeakNode%d.csb";
inline constexpr std::string_view kExpNodeHighLayout = "node/ExpNode.csb";
inline constexpr std::string_view kExpNodeMiddleLayout = "node/ExpNode2.csb";
inline constexpr std::string_view kExpNodeLowLayout = "node/ExpNode3.csb";
inline constexpr std::string_view kFeverStartLayout = "res/layer/FeverStartLayer2.csb";
inline constexpr std::string_view kFeverNodeLayout = "node/FeverNode.csb";
/// The small hero's layouts live here, named by the flow's Sd.
inline constexpr std::string_view kSdLayoutFolder = "node/sd/";

// Pictures and particles.
inline constexpr std::string_view kRoomBgFolder = "images/bg/room/";
inline constexpr std::string_view kHeaderIconFolder = "images/character/header_icon/";
inline constexpr std::string_view kHighTensionParticle = "images/particle/par_highTension.plist";
inline constexpr std::string_view kSmokeParticle = "images/particle/par_smoke.plist";
inline constexpr std::string_view kFeverCharaParticle = "images/particle/par_feverChara.plist";

// Sounds.
inline constexpr std::string_view kMainBgm = "main.mp3";
inline constexpr std::string_view kFeverBgm = "fever.mp3";
inline constexpr std::string_view kItemTapSe = "item_tap.mp3";

// Texts.
inline constexpr std::string_view kCharacterNameKey = "characterName";
inline constexpr std::string_view kExpBoostText = "×4";
inline constexpr std::string_view kClockZero = "00:00:00";

// Timers (seconds of frame time) and their keys.
inline constexpr float kTickSeconds = 0.1f;
inline constexpr float kSecondTimer = 1.0f;
inline constexpr std::string_view kUpdateTimeKey = "updateTime";
inline constexpr std::string_view kDailyCountKey = "dailyCountScheduler";
inline constexpr std::string_view kCreateItemLoopKey = "createItemLoop";
inline constexpr std::string_view kMoodSchedulerKey = "MoodScheduler";
inline constexpr std::string_view kIdleAdKey = "showInterstitialWhenDonotTouchScreen";
inline constexpr std::string_view kFeverSchedulerKey = "FeverScheduler";
/// Seconds without a touch before an interstitial is shown.
inline constexpr int kIdleSecondsForInterstitial = 60;
/// Mood decay starts this long after the room is built.
inline constexpr int kMoodDecayDelaySeconds = 4;
/// The fever opening starts this long after it was asked for.
inline constexpr float kFeverOpeningDelay = 1.0f;

// Spawning: intervals in 0.1 s ticks.
inline constexpr int kFeverItemInterval = 10;
inline constexpr int kHighMoodItemInterval = 40;
inline constexpr int kMiddleMoodItemInterval = 150;
inline constexpr int kLowMoodItemInterval = 200;
inline constexpr int kPlaceCount = 5;
/// Rewarded taps per bubble; the last one sends it flying. The saved state bounds stored taps by it.
inline constexpr int kTapsPerItem = state_config::kTapsPerItem;
inline constexpr float kTapScaleStep = 0.1f;
/// The room's node whose box a grown bubble stays inside.
inline constexpr std::string_view kBubbleFieldPath = "Speaks/BubbleField";
inline constexpr float kFlightSeconds = 0.6f;
inline constexpr float kFlightEaseRate = 3.0f;
/// Where the smoke of a flying bubble starts, in the bubble's space.
inline constexpr float kSmokeX = 114;
inline constexpr float kSmokeY = 103;

/// Action tag of the header heart's "Get" timeline: one at a time, however many bubbles it absorbs.
inline constexpr int kExpHeartTimelineTag = 0x4845; // "HE"

// Z-orders.
inline constexpr int kItemLayerZOrder = 1000;
inline constexpr int kPointLabelZOrder = 300;
inline constexpr int kOverlayZOrder = 10000;

// Opacities of inert buttons.
inline constexpr int kVideoNotReadyOpacity = 128;
inline constexpr int kInertButtonOpacity = 150;

// Tutorial steps the room reacts to.
inline constexpr int kTutorialTapOnlyPlaceStep = 4;
inline constexpr int kTutorialTapOnlyPlace = 2;
inline constexpr int kTutorialItemSecondStep = 10;
inline constexpr int kTutorialFirstInertStep = 8;
inline constexpr int kTutorialLastInertStep = 11;
inline constexpr int kTutorialLastAllItemStep = 9;
inline constexpr int kTutorialLastStep = 12;
/// Steps whose looping animation waits for the player to act on the room.
inline constexpr int kTutorialBubbleStep = 3;
inline constexpr int kTutorialAllBubblesStep = 6;
/// The step whose catcher waits for its animation to end.
inline constexpr int kTutorialWaitStep = 10;
/// The new step after which a tap starts the story chapter.
inline constexpr int kTutorialStoryStep = 11;
inline constexpr std::string_view kTutorialLayout = "layer/TutoLayer.csb";
inline constexpr std::string_view kTutorialRootName = "TutoLayer";
inline constexpr std::string_view kTutorialTextBoxName = "textbox";
/// A tutorial page takes no tap for this long (frame time) after it appears: a player busy tapping
/// bubbles must not turn a page unread.
inline constexpr float kTutorialTapGuardSeconds = 0.3f;
inline constexpr std::string_view kSecondRoundLayout = "layer/SecondRoundLayer.csb";
inline constexpr std::string_view kSecondRoundRootName = "SecondRoundLayer";
inline constexpr int kSecondRoundPages = 3;
inline constexpr std::string_view kLoginBonusTable = "data/loginbonus.csv";
inline constexpr std::string_view kLoginBonusLayout = "layer/LoginBonusLayer.csb";
inline constexpr std::string_view kLoginBonusRootName = "ParentLayer";
inline constexpr std::string_view kLoginBonusNodeLayout = "node/LoginBonusNode.csb";
inline constexpr std::string_view kLoginBonusPictureFolder = "images/loginbonus/";
inline constexpr float kLoginBonusTextFadeSeconds = 2.0f;
/// The last login day the strip announces as coming: from this day on the next days' cells stay hidden,
/// however many days the table holds.
inline constexpr int kLoginBonusLastAnnouncedDay = 40;

// The small hero.
inline constexpr float kSdWidth = 100;
inline constexpr float kSdHeight = 230;
inline constexpr float kSdX = 350;
inline constexpr float kSdY = 360;
inline constexpr float kSdScale = 0.9f;

} // namespace room_config
