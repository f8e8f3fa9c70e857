#pragma once
// Every fixed name and number of the game state in one place: the store
// keys, the master data file names, and the constants of the rules.

#include <string_view>

namespace state_config {

// Store keys.
inline constexpr std::string_view kSaveDataKey = "SaveData";
inline constexpr std::string_view kLaunchTimeKey = "LaunchTime";
inline constexpr std::string_view kBackgroundTimeKey = "BackgroundTime";
inline constexpr std::string_view kItemCountKey = "ItemCount";
inline constexpr std::string_view kTutorialKey = "Tutorial";
inline constexpr std::string_view kSoundConfigKey = "SoundConfig";
inline constexpr std::string_view kPushConfigKey = "PushConfig";
/// The player's name, set in the name entry and the settings; unset reads as the default of the
/// player's language (kDefaultPlayerName, kEnglishDefaultPlayerName).
inline constexpr std::string_view kPlayerNameKey = "YourName";
/// The server account id and the server's time of the last login.
inline constexpr std::string_view kUuidKey = "UUID";
inline constexpr std::string_view kLoginTimeKey = "LoginTime";
inline constexpr std::string_view kDefaultPlayerName = "さくら";
/// The default name for players of any other language.
inline constexpr std::string_view kEnglishDefaultPlayerName = "Emma";
inline constexpr std::string_view kNeedShowVideoRewardedKey =
    "NeedShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene";
/// Damaged "SaveData" texts are kept under this prefix followed by the
/// decimal time they were found; the latest key name is kept under
/// kSaveDataBackupLatestKey so the same damage is not kept twice.
inline constexpr std::string_view kSaveDataBackupPrefix = "SaveDataBackup";
inline constexpr std::string_view kSaveDataBackupLatestKey = "SaveDataBackupLatest";

// Master data, read once when DataManager is built.
inline constexpr std::string_view kFlowFile = "data/flow.csv";
inline constexpr std::string_view kItemFile = "data/items.csv";
inline constexpr std::string_view kCharacterFile = "data/characters.csv";
inline constexpr std::string_view kStoryListFile = "data/stories.csv";
/// Always counted as seen: the prologue's special scene.
inline constexpr std::string_view kAlwaysDoneStory = "data/special/event_azatoi1.csv";

// Rules.
inline constexpr int kMaxTalkCount = 4;
inline constexpr int kTalkRecoverySeconds = 1800;
inline constexpr int kMoodMin = 0;
inline constexpr int kMoodMax = 100;
inline constexpr int kMoodHighBand = 80;
inline constexpr int kMoodMiddleBand = 40;
inline constexpr int kMoodLossSecondsHigh = 4;
inline constexpr int kMoodLossSecondsMiddle = 25;
inline constexpr int kMoodLossSecondsLow = 60;
inline constexpr int kAwaySecondsPerMood = 50;
inline constexpr int kAwaySecondsPerItem = 30;
inline constexpr int kMoviesPerDay = 8;
inline constexpr int kFeversPerDay = 2;
inline constexpr int kFeverSeconds = 25;
inline constexpr int kRecoveryClockGuardSeconds = 9000;
inline constexpr int kLastTutorialStep = 12;
inline constexpr int kRoomPlaceCount = 5;
/// Rewarded taps per bubble; the last one sends it flying.
inline constexpr int kTapsPerItem = 5;
/// Far beyond any lap a player reaches (each takes days), so the lap count never overflows.
inline constexpr int kMaxLapCount = 100000;

} // namespace state_config
