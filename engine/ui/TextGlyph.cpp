#include "engine/ui/TextGlyph.h"

namespace engine {

TextGlyph* TextGlyph::create(char32_t codepoint, TTF_Font* font, int characterIndex) {
    auto* glyph = new TextGlyph();
    glyph->codepoint_ = codepoint;
    glyph->font_ = font;
    glyph->characterIndex_ = characterIndex;
    return autoreleaseAfterInit(glyph);
}

} // namespace engine
