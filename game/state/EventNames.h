#pragma once
// Every custom event name of the game, declared once. Post and listen with
// these, never with a literal:
//
//     engine::EventDispatcher::getInstance().dispatchCustomEvent(event_names::kExp);
//     listen(event_names::kMood, [this](const engine::CustomEvent&) { showMood(); });
//
// None carries a payload unless noted.

#include <string_view>

namespace event_names {

/// After every gain of experience.
inline constexpr std::string_view kExp = "ExpNotification";
/// The goal of the current flow is reached, before the flow changes.
inline constexpr std::string_view kLevelUp = "LevelUpNotification";
/// After every change of mood.
inline constexpr std::string_view kMood = "MoodNotification";
/// The mood falls from 80 to 79 (leaves the high band).
inline constexpr std::string_view kMoodHighToMiddle = "E_G_Notification";
/// The mood falls from 40 to 39 (leaves the middle band).
inline constexpr std::string_view kMoodMiddleToLow = "G_B_Notification";
/// A conversation is spent or refilled, or the recovery clock passes a step.
inline constexpr std::string_view kTalkCount = "TalkCountNotification";
/// The app has returned to the foreground and the time away was applied.
inline constexpr std::string_view kComeBack = "ComeBack";
/// A share succeeded while fevers are left: the room starts a fever.
inline constexpr std::string_view kFever = "FeverNotification";
/// A finished item left its place: the small hero jumps.
inline constexpr std::string_view kJump = "JumpNotification";
/// An item was finished during tutorial step 4 or 10.
inline constexpr std::string_view kTutorialItem = "TutorialItem";
/// All five places are free during tutorial steps 1 to 9.
inline constexpr std::string_view kTutorialAllItem = "TutorialAllItem";
/// A rewarded video has finished.
inline constexpr std::string_view kMovieFinish = "MovieFinishNotification";
/// A share of a voice from the album popups succeeded.
inline constexpr std::string_view kTweetVoiceComplete = "TweetVoiceComplete";
/// A share of a scene from the album popups succeeded.
inline constexpr std::string_view kTweetSceneComplete = "TweetSceneComplete";
/// The host's answer to a Twitter share; payload: the host's result code.
inline constexpr std::string_view kTwitterResult = "TwitterResultNotification";
/// The host's answer to a Facebook share; payload: the host's result code.
inline constexpr std::string_view kFacebookResult = "FacebookResultNotification";

} // namespace event_names
