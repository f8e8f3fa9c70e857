#pragma once
// Rasterised letters: one white texture per (font, codepoint), made once with
// SDL2_ttf and tinted at draw time, so text never re-rasterises while its
// letters are on screen, whatever its colour, opacity or reveal state.
//
// Copy kinds. Each kind of copy a letter is drawn with (white or coloured, opaque
// or fading, at its own size or scaled) gets a texture of its own (CopyKind.h): a
// steady frame then allocates nothing.
//
// A glyph texture is the font's whole line box (TTF_FontHeight rows, the
// glyph's advance wide); an outlined font's box is larger by the outline on
// every side.

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>

#include "engine/base/Geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

struct SizedFont;

class GlyphCache {
public:
    struct Glyph {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };

    explicit GlyphCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    /// The letter's texture for drawing tinted with `modulate`, `scaled` or at its own size; a null
    /// texture when the font cannot draw it. Owned by the cache.
    const Glyph& get(const SizedFont* font, char32_t codepoint, Color4B modulate, bool scaled);
    int getRasterisedCount() const { return rasterisedCount_; }
    void clear();

private:
    /// The font and the codepoint, with the kind of copy above the codepoints' 21 bits.
    using Key = std::pair<const SizedFont*, char32_t>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<const void*>{}(key.first) ^ (std::hash<char32_t>{}(key.second) * 0x9e3779b97f4a7c15ull);
        }
    };

    Glyph rasterise(const SizedFont* font, char32_t codepoint);

    SDL_Renderer* renderer_;
    std::unordered_map<Key, Glyph, KeyHash> glyphs_;
    int rasterisedCount_ = 0;
};

} // namespace engine
