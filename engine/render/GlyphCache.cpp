/*
 * Finds a letter's texture by font, codepoint and copy kind, rendering and uploading it on a miss.
 * The map owns the textures until clear() destroys them. References handed out by get() end there
 * too.
 */
#include "engine/render/GlyphCache.h"

#include <SDL.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/render/CopyKind.h"
#include "engine/render/ReadableTexture.h"
#include "engine/ui/FontLibrary.h"

namespace engine {

GlyphCache::~GlyphCache() { clear(); }

const GlyphCache::Glyph& GlyphCache::get(const SizedFont* font, char32_t codepoint, Color4B modulate, bool scaled) {
    // Tinted adds 1 and scaled 4 to the kind, so the shift sets bits 24 and 26, above the highest
    // codepoint, 0x10FFFF.
    const Key key{font, codepoint | static_cast<char32_t>(copyKindOf(modulate, PictureBlend::AsLoaded, scaled)) << 24};
    if (auto found = glyphs_.find(key); found != glyphs_.end()) return found->second;
    // A failed letter is stored too, as an empty glyph, so it is not tried and logged again until
    // clear().
    return glyphs_.emplace(key, rasterise(font, codepoint)).first->second;
}

void GlyphCache::clear() {
    for (auto& [key, glyph] : glyphs_) {
        if (glyph.texture) SDL_DestroyTexture(glyph.texture);
    }
    glyphs_.clear();
}

GlyphCache::Glyph GlyphCache::rasterise(const SizedFont* font, char32_t codepoint) {
    TTF_Font* face = FontLibrary::getInstance().select(font);
    if (!face) return {};
    SDL_Surface* surface =
        TTF_RenderGlyph32_Blended(face, static_cast<Uint32>(codepoint), SDL_Color{255, 255, 255, 255});
    if (!surface) {
        logError("text: cannot draw the letter U+" + std::to_string(static_cast<unsigned>(codepoint)) + ": " +
                 TTF_GetError());
        return {};
    }
    Glyph glyph{createReadableTexture(renderer_, surface), surface->w, surface->h};
    // Freed before the texture is tested, so both outcomes release the surface.
    SDL_FreeSurface(surface);
    if (!glyph.texture) {
        logError(std::string("text: cannot upload a letter: ") + SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(glyph.texture, SDL_BLENDMODE_BLEND);
    ++rasterisedCount_;
    return glyph;
}

} // namespace engine
