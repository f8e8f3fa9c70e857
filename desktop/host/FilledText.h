#pragma once
// The desktop host's own words (its share dialog, its messages) come from the
// game's language files like every other text, so they follow the game's
// language; a text names what only the host knows by a placeholder
// ("##FOLDER##"), filled here.

#include <initializer_list>
#include <string>
#include <string_view>

namespace desktop {

struct TextFill {
    std::string_view placeholder;
    std::string_view value;
};

/// `text` with every occurrence of each fill's placeholder replaced by its value (values are not searched again).
std::string filledText(std::string text, std::initializer_list<TextFill> fills);

} // namespace desktop
