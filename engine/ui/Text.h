#pragma once
// A text label with one glyph node per drawn character.
//
// Layout: lines break at "\n" ("\r\n" counts as one break, a lone "\r" as
// one too); with a text area size set (setTextAreaSize), lines also wrap at
// its width: between words in Latin text, between characters in Japanese
// text with the Japanese line-start and line-end rules (LineBreaking.h). Each line is `lineHeight` points
// tall (0 = the font's own line spacing) and aligned horizontally inside the
// content rectangle; the block of lines is aligned vertically. Without a text
// area the content size is the size of the laid-out text.
//
// Letters: getLetter(i) is the glyph node of character i (UTF-8 characters,
// not bytes), or null for characters without a glyph (spaces, line breaks).
// Glyphs are children of the text, so the text's own opacity and tint
// cascade to them; setLettersOpacity() sets the opacity of every glyph at once.
// Every change of string, font, size, line height, alignment or area rebuilds
// the glyphs (and resets their opacity to 255).
//
// Letter-by-letter reveal:
//     label->setString(line);
//     label->beginLetterReveal();                 // every glyph hidden
//     glyph->runAction(Sequence::create({Delay::create(i * 0.05f),
//                                        CallFunction::create([glyph] { glyph->setOpacity(255); })}));
//     label->revealAllLetters();                  // a tap that skips the rest
// From beginLetterReveal() (or any setLettersOpacity(), the same per-letter
// control) until the glyphs are rebuilt, the label's own opacity is left out
// of its glyphs: each glyph shows at its own opacity (times the fades of the
// label's ancestors), whatever the label's opacity was set to, 0 included. A
// label hidden at 0 for its reveal therefore shows each letter as it is
// revealed, and stays hidden when shown without one.
// While letters wait hidden, drawing the text makes ready what showing them
// will take (DrawContext::prepareLetter): the frames of the reveal only copy.

#include <string>
#include <vector>

#include "engine/ui/FontConfig.h"
#include "engine/ui/TextGlyph.h"
#include "engine/ui/Widget.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Text : public Widget {
public:
    static Text* create();
    /// Autoreleased; `fontName` as in FontConfig.h, size in points.
    static Text* create(std::string text, std::string fontName, float fontSize);
    std::string_view getTypeName() const override { return "Text"; }

    void setString(std::string text);
    const std::string& getString() const { return text_; }
    /// Length in characters.
    int getStringLength() const { return characterCount_; }

    void setFontName(std::string fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setTextColor(Color4B color) { textColor_ = color; }
    Color4B getTextColor() const { return textColor_; }
    /// Outline around the letters, `size` in points (0 = none).
    void enableOutline(Color4B color, int size);
    void disableOutline() { enableOutline(outlineColor_, 0); }
    Color4B getOutlineColor() const { return outlineColor_; }
    int getOutlineSize() const { return outlineSize_; }
    /// Points per line; 0 = the font's line spacing.
    void setLineHeight(float height);
    float getLineHeight() const { return lineHeight_; }
    /// The line height in use (set or the font's).
    float getEffectiveLineHeight() const { return effectiveLineHeight_; }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const { return hAlignment_; }
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const { return vAlignment_; }
    /// A fixed box to lay out in (wrapping at its width); a zero size returns to automatic sizing.
    void setTextAreaSize(Size size);
    Size getTextAreaSize() const { return textArea_; }

    /// The glyph of character `index`, or null (no glyph or out of range).
    TextGlyph* getLetter(int index) const;
    /// Glyphs in character order.
    const std::vector<TextGlyph*>& getGlyphs() const { return glyphs_; }
    /// Every glyph's own opacity; starts the reveal mode described above.
    void setLettersOpacity(std::uint8_t opacity);
    /// Hides every glyph and starts the reveal mode described above.
    void beginLetterReveal();
    /// Shows every glyph at once; the reveal mode lasts until the next rebuild.
    void revealAllLetters() { setLettersOpacity(255); }
    bool isRevealingLetters() const { return revealingLetters_; }
    std::uint8_t getOpacityForChildren() const override;
    /// Its fill, and the letters a reveal hides made ready as they will be shown (DrawContext::prepareLetter).
    void draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const override;

    /// The font used for this text (FontLibrary), or null when none can be opened.
    const SizedFont* getFont() const;

protected:
    Text() = default;
    bool init() override;

private:
    void rebuild();

    std::string text_;
    std::string fontName_;
    float fontSize_ = font_config::kDefaultFontSize;
    Color4B textColor_;
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineSize_ = 0;
    float lineHeight_ = 0;
    float effectiveLineHeight_ = 0;
    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    Size textArea_;
    int characterCount_ = 0;
    bool revealingLetters_ = false;
    std::vector<TextGlyph*> glyphs_;
    // Indexed by character; null where a character has no glyph.
    std::vector<TextGlyph*> letters_;
};

} // namespace engine
