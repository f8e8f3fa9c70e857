/*
 * Turns one laid-out character into the style and transform the renderer draws. Colours, outline
 * and font name are read from the parent text at draw time, so changing a colour or outline needs
 * no new nodes.
 */
#include "engine/ui/TextGlyph.h"

#include "engine/scene/DrawContext.h"
#include "engine/ui/Text.h"

namespace engine {

TextGlyph* TextGlyph::create(char32_t codepoint, const SizedFont* font, int characterIndex) {
    auto* glyph = new TextGlyph();
    glyph->codepoint_ = codepoint;
    glyph->font_ = font;
    glyph->characterIndex_ = characterIndex;
    return autoreleaseAfterInit(glyph);
}

void TextGlyph::draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const {
    const auto* text = dynamic_cast<const Text*>(getParent());
    // A glyph whose direct parent is not a Text, or that has no font, draws nothing but keeps its
    // place in the layout.
    if (!text || !font_) return;
    context.drawLetter(getStyle(*text, modulate), world);
}

LetterStyle TextGlyph::getStyle(const Text& text, Color4B modulate) const {
    LetterStyle letter;
    letter.font = font_;
    letter.codepoint = codepoint_;
    letter.cellHeight = getContentSize().height;
    letter.color = multiplyColors(text.getTextColor(), modulate);
    letter.outlineSize = text.getOutlineSize();
    letter.outlineColor = multiplyColors(text.getOutlineColor(), modulate);
    letter.fontName = text.getFontName();
    letter.fontSize = text.getFontSize();
    return letter;
}

} // namespace engine
