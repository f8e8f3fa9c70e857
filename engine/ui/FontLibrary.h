#pragma once
// Open fonts, shared by text layout (glyph metrics) and the renderer
// (rasterising), so both measure with the same faces.
//
// Each font file is opened once: every size and outline of it shares that one
// face (a CJK collection costs megabytes per open face), and a SizedFont names
// the file at one size and outline. Before measuring or drawing, select() sets
// the shared face to the SizedFont's size and outline, changing it only when
// another size or outline was selected last, as a face holds one at a time.
//
// SDL2_ttf works without a window; the library initialises it on first use.
// Fonts stay open until shutdown(), which also runs when the process exits, so
// every program (game, tools, tests) ends with its fonts closed; a returned
// TTF_Font* is valid until then.
// Nobody else may change a face's size, style or outline: ask for the sized or
// outlined variant instead.
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include <SDL_ttf.h>

namespace engine {

/// One font file at one size and outline, as text layout and the renderer name a font (and key
/// their caches). Owned by FontLibrary, valid until shutdown(); use it through FontLibrary::select().
struct SizedFont {
    TTF_Font* face = nullptr;
    int pointSize = 0;
    int outline = 0;
};

class FontLibrary {
public:
    static FontLibrary& getInstance();

    /// The font file `fontName` resolves to (see FontConfig.h); empty when nothing does.
    std::string resolveFontFile(std::string_view fontName) const;
    /// `fontName` at `pointSize` (rounded to whole points, at least 1), with an
    /// outline of `outline` points; null when no font can be opened (logged once per file).
    const SizedFont* getFont(std::string_view fontName, float pointSize, int outline = 0);
    /// The fallback font at that size, or null.
    const SizedFont* getFallbackFont(float pointSize, int outline = 0);
    /// `font` when it has a glyph for `codepoint`, else the fallback font of the same size when it has one, else null.
    const SizedFont* fontForCodepoint(const SizedFont* font, char32_t codepoint, float pointSize, int outline = 0);
    /// The face of `font` set to its size and outline, for SDL_ttf's calls until the next select();
    /// null for null.
    TTF_Font* select(const SizedFont* font);

    /// Whether every drawn character of the UTF-8 `text` has a glyph in `fontName` or the
    /// fallback font (spaces and line breaks need none). True when no font opens at all:
    /// there is then nothing to tell one character from another by.
    bool canDraw(std::string_view fontName, std::string_view text);

    /// Closes every font and SDL2_ttf.
    void shutdown();

private:
    FontLibrary() = default;
    ~FontLibrary() { shutdown(); }
    const SizedFont* open(const std::string& file, int pointSize, int outline);
    TTF_Font* openFace(const std::string& file, int pointSize);
    bool initialise();

    /// A file's one face and the size and outline it is set to now.
    struct Face {
        TTF_Font* font = nullptr;
        int pointSize = 0;
        int outline = 0;
    };
    std::map<std::string, Face, std::less<>> faces_;
    using Key = std::tuple<std::string, int, int>;
    std::map<Key, std::unique_ptr<SizedFont>> sizes_;
    std::map<TTF_Font*, Face*> faceOf_;
    std::map<std::string, bool, std::less<>> failedFiles_;
    mutable std::map<std::string, std::string, std::less<>> resolved_;
    bool initialised_ = false;
    bool initFailed_ = false;
};

} // namespace engine
