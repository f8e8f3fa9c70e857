#pragma once
// The one place that says which font file a font name means.
//
// A name is resolved in this order:
//   1. the table below (names the layouts use) -> its file, if it exists;
//   2. the name itself as a resource file ("fonts/Some.ttf"), if it exists;
//   3. the default font (texts that name no font, or a name nothing knows);
//   4. the fallback font, when even the default font is not installed.
// Glyphs missing from a resolved font are taken from the fallback font.
//
// The mapping, and why:
//   "ChiaroStd-B" -> Noto Sans CJK JP Bold     (Debian fonts-noto-cjk)
//   default       -> Noto Sans CJK JP Regular  (Debian fonts-noto-cjk)
//   fallback      -> IPA P Gothic              (Debian fonts-ipafont-gothic)
// The layouts' "ChiaroStd-B" is a heavy, round-shouldered gothic for games;
// of Debian's free Japanese fonts, Noto Sans CJK Bold comes closest: a heavy
// weight, proportional Latin letters, kana and kanji on a full square (so a
// letter-by-letter reveal keeps an even rhythm) and Japanese punctuation drawn
// the Japanese way ("……" centred, corner brackets hung). M+ 1 Bold looks
// similar and is a tenth of the size (1.7 MB against 20 MB per weight, since
// the collection carries every CJK region), but draws "……" as low Latin dots,
// which the hero's lines are full of. The collection's face 0 is the Japanese
// one, which is the face SDL_ttf opens. Both fonts have the same line spacing
// (1.47 em). IPA P Gothic (proportional Latin too) only stands in when Noto is
// not installed or lacks a glyph. scripts/setup.sh installs both packages.

#include <array>
#include <string_view>

namespace engine::font_config {

struct FontAlias {
    std::string_view name;
    std::string_view file;
};

inline constexpr std::array<FontAlias, 1> kAliases{{
    {"ChiaroStd-B", "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"},
}};

inline constexpr std::string_view kDefaultFontFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

inline constexpr std::string_view kFallbackFontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";

/// Size used when a text names none, in points.
inline constexpr float kDefaultFontSize = 24;

} // namespace engine::font_config
