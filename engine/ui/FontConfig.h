#pragma once
// The one place that says which font file a font name means.
//
// A name is resolved in this order:
//   1. the table below (names the layouts use) -> a resource file, if it exists;
//   2. the name itself as a resource file ("fonts/Some.ttf"), if it exists;
//   3. the fallback font, which covers Japanese and Latin text.
// Glyphs missing from a resolved font are taken from the fallback font.

#include <array>
#include <string_view>

namespace engine::font_config {

struct FontAlias {
    std::string_view name;
    std::string_view resourceFile;
};

inline constexpr std::array<FontAlias, 1> kAliases{{
    {"ChiaroStd-B", "fonts/ChiaroStd-B.otf"},
}};

/// IPA Gothic from Debian's fonts-ipafont-gothic (installed by scripts/setup.sh).
inline constexpr std::string_view kFallbackFontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

/// Size used when a text names none, in points.
inline constexpr float kDefaultFontSize = 24;

} // namespace engine::font_config
