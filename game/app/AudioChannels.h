#pragma once
// The sound channels of CustomAudioManager, declared once:
//
//     CustomAudioManager::getInstance().play(audio_channels::kSe, "tap.mp3");
//     CustomAudioManager::getInstance().stop(audio_channels::kVoice);
//
// "Bgm", "Se" and "Voice" are also the names of the player's sound switches
// (DataManager::getSoundConfig).

#include <string_view>

namespace audio_channels {

inline constexpr std::string_view kBgm = "Bgm";
inline constexpr std::string_view kSe = "Se";
inline constexpr std::string_view kVoice = "Voice";
inline constexpr std::string_view kButton = "Button";
inline constexpr std::string_view kFever = "Fever";

} // namespace audio_channels
