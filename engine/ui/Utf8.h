#pragma once
// UTF-8 helpers for texts whose lengths the player sees in characters.
// Invalid bytes decode as U+FFFD, one per byte, so bad text never stops a label.

#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

std::vector<char32_t> decode(std::string_view text);
/// Number of characters.
int length(std::string_view text);
/// The first `characters` characters of `text`.
std::string truncate(std::string_view text, int characters);
/// `text` without its last character.
std::string removeLast(std::string_view text);

} // namespace engine::utf8
