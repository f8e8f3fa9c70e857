#pragma once
// Open fonts, shared by text layout (glyph metrics) and the renderer
// (rasterising), so both measure with the same TTF_Font objects.
//
// SDL2_ttf works without a window; the library initialises it on first use.
// Fonts stay open until shutdown(), which also runs when the process exits, so
// every program (game, tools, tests) ends with its fonts closed; a returned
// TTF_Font* is valid until then.
// The renderer must not change a font's style or outline in place: ask for
// the outlined variant instead.
// Main thread only.

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include <SDL_ttf.h>

namespace engine {

class FontLibrary {
public:
    static FontLibrary& getInstance();

    /// The font file `fontName` resolves to (see FontConfig.h); empty when nothing does.
    std::string resolveFontFile(std::string_view fontName) const;
    /// `fontName` at `pointSize` (rounded to whole points, at least 1), with an
    /// outline of `outline` points; null when no font can be opened (logged once per file).
    TTF_Font* getFont(std::string_view fontName, float pointSize, int outline = 0);
    /// The fallback font at that size, or null.
    TTF_Font* getFallbackFont(float pointSize, int outline = 0);
    /// `font` when it has a glyph for `codepoint`, else the fallback font of the same size when it has one, else null.
    TTF_Font* fontForCodepoint(TTF_Font* font, char32_t codepoint, float pointSize, int outline = 0);

    /// Whether every drawn character of the UTF-8 `text` has a glyph in `fontName` or the
    /// fallback font (spaces and line breaks need none). True when no font opens at all:
    /// there is then nothing to tell one character from another by.
    bool canDraw(std::string_view fontName, std::string_view text);

    /// Closes every font and SDL2_ttf.
    void shutdown();

private:
    FontLibrary() = default;
    ~FontLibrary() { shutdown(); }
    TTF_Font* open(const std::string& file, int pointSize, int outline);
    bool initialise();

    using Key = std::tuple<std::string, int, int>;
    std::map<Key, TTF_Font*> fonts_;
    std::map<std::string, bool, std::less<>> failedFiles_;
    mutable std::map<std::string, std::string, std::less<>> resolved_;
    bool initialised_ = false;
    bool initFailed_ = false;
};

} // namespace engine
