#pragma once
// Column positions of the tables and scripts, as the game's readers use them,
// and the carriage-return helper shared by the rules.

#include <cstddef>
#include <string>
#include <string_view>

namespace content_check {

namespace flow_columns {
inline constexpr std::size_t kId = 0, kStory = 1, kTalk = 2, kMoviePath = 3, kSd = 4, kBoyaki = 5, kRoomBg = 8,
                             kCharaName = 9, kCharaId = 10, kFeverVoice = 11, kIconName = 13;
}
namespace character_columns {
inline constexpr std::size_t kCharaName = 3, kThumbnail = 4, kSpecialVoice = 8, kSpecialScene = 9, kNormalVoice = 10,
                             kStill = 11;
}
namespace story_columns {
inline constexpr std::size_t kId = 0, kName = 1, kJump = 3, kChara = 5, kBackground = 6, kNextFlow = 7, kBgm = 9,
                             kSe = 10, kStill = 11, kVoice = 12;
}
namespace talk_columns {
inline constexpr std::size_t kPattern = 0, kId = 1, kName = 2, kJump = 4, kChara = 6, kBackground = 7, kSe = 9,
                             kVoice = 10;
}

/// The text without the carriage return a CR LF line leaves on its last field.
inline std::string stripCr(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return std::string(text);
}

} // namespace content_check
