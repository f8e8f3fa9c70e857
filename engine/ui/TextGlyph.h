#pragma once
// One drawn character of a Text: a child node placed and sized by the font's
// metrics (content rectangle = the glyph's advance x the line height), so a
// reveal can fade letters in one by one. Characters without a glyph (spaces,
// line breaks, characters no font has) get no node.
//
// A renderer draws the codepoint with getFont() (FontLibrary) at the glyph's
// world transform, the font's height centred vertically in the cell, coloured
// with the Text's text colour times the glyph's displayed colour, alpha =
// text colour alpha x displayed opacity. For an outline it asks FontLibrary
// for the outlined variant of the same font file and size.

#include "engine/scene/DrawContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/FontLibrary.h"

namespace engine {

class Text;

class TextGlyph : public Node {
public:
    /// Autoreleased.
    static TextGlyph* create(char32_t codepoint, const SizedFont* font, int characterIndex);
    std::string_view getTypeName() const override { return "TextGlyph"; }
    void draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const override;

    char32_t getCodepoint() const { return codepoint_; }
    /// The font that has this glyph; null when no font could be opened (metrics are estimated then).
    const SizedFont* getFont() const { return font_; }
    /// Index of the character in the text (characters, not bytes).
    int getCharacterIndex() const { return characterIndex_; }
    /// The letter as `text` (its parent) shows it, tinted with `modulate`.
    LetterStyle getStyle(const Text& text, Color4B modulate) const;

protected:
    TextGlyph() = default;

private:
    char32_t codepoint_ = 0;
    const SizedFont* font_ = nullptr;
    int characterIndex_ = 0;
};

} // namespace engine
