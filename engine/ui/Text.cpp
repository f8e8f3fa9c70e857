/*
 * Lays a string out into lines and keeps one child node per drawn character. Setters that affect
 * the layout store their value and end in rebuild(), which drops the old glyph nodes, measures the
 * characters, breaks them into lines and places new nodes. glyphs_ and letters_ point to the same
 * nodes, so they are refilled together, and a pointer taken from them must not be used after a
 * rebuild. revealingLetters_ changes how opacity reaches the glyphs and which hidden letters
 * draw() prepares.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/scene/DrawContext.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/LineBreaking.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

// Control characters, DEL and the plain, no-break and ideographic spaces get no node, but they can
// still take up width in the line.
bool isBlank(char32_t codepoint) {
    return codepoint < 0x20 || codepoint == ' ' || codepoint == 0x7F || codepoint == 0xA0 || codepoint == 0x3000;
}

// TTF_GlyphMetrics32 returns 0 on success. When it fails or there is no face, size 20 gives 'A' a
// width of 10 and a kanji 20.
float advanceOf(const SizedFont* font, char32_t codepoint, float fontSize) {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    TTF_Font* face = FontLibrary::getInstance().select(font);
    if (face && TTF_GlyphMetrics32(face, codepoint, &minX, &maxX, &minY, &maxY, &advance) == 0) {
        return static_cast<float>(advance);
    }
    // Without a font (or glyph) the layout still needs a width: half a square for ASCII, a square otherwise.
    return codepoint < 0x80 ? fontSize / 2 : fontSize;
}

} // namespace

Text* Text::create() { return autoreleaseAfterInit(new Text()); }

Text* Text::create(std::string text, std::string fontName, float fontSize) {
    Text* label = create();
    if (!label) return nullptr;
    // Name and size go straight into the fields, so the rebuild in setString() covers all three
    // values at once.
    label->fontName_ = std::move(fontName);
    label->fontSize_ = fontSize;
    label->setString(std::move(text));
    return label;
}

bool Text::init() {
    if (!Widget::init()) return false;
    rebuild();
    return true;
}

void Text::setString(std::string text) {
    text_ = std::move(text);
    rebuild();
}

void Text::setFontName(std::string fontName) {
    fontName_ = std::move(fontName);
    rebuild();
}

void Text::setFontSize(float size) {
    fontSize_ = size > 0 ? size : font_config::kDefaultFontSize;
    rebuild();
}

// No rebuild is needed: the outline takes no part in the layout, and glyphs read it from the text
// whenever their style is built.
void Text::enableOutline(Color4B color, int size) {
    outlineColor_ = color;
    outlineSize_ = std::max(0, size);
}

void Text::setLineHeight(float height) {
    lineHeight_ = std::max(0.0f, height);
    rebuild();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    hAlignment_ = alignment;
    rebuild();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    vAlignment_ = alignment;
    rebuild();
}

void Text::setTextAreaSize(Size size) {
    textArea_ = size;
    rebuild();
}

const SizedFont* Text::getFont() const { return FontLibrary::getInstance().getFont(fontName_, fontSize_); }

TextGlyph* Text::getLetter(int index) const {
    if (index < 0 || index >= static_cast<int>(letters_.size())) return nullptr;
    return letters_[static_cast<std::size_t>(index)];
}

void Text::setLettersOpacity(std::uint8_t opacity) {
    revealingLetters_ = true;
    for (TextGlyph* glyph : glyphs_)
        glyph->setOpacity(opacity);
}

void Text::beginLetterReveal() { setLettersOpacity(0); }

void Text::draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const {
    Widget::draw(context, world, modulate);
    if (!revealingLetters_) return;
    // Shown, a letter takes its own colour and this text's opacity for its letters.
    const std::uint8_t shownOpacity = getOpacityForChildren();
    if (shownOpacity == 0) return;
    for (const TextGlyph* glyph : glyphs_) {
        // Only fully hidden letters are prepared here; one with any opacity of its own is left to
        // its own draw.
        if (glyph->getOpacity() != 0 || !glyph->isVisible() || !glyph->getFont()) continue;
        const Color3B color = glyph->getDisplayedColor();
        context.prepareLetter(glyph->getStyle(*this, Color4B{color.r, color.g, color.b, shownOpacity}),
                              world.concat(glyph->getNodeToParentTransform()));
    }
}

// During a reveal the label's own opacity is skipped: with the label at 0 under a parent that
// passes on 200, the glyphs get 200.
std::uint8_t Text::getOpacityForChildren() const {
    if (!revealingLetters_) return Widget::getOpacityForChildren();
    if (!isCascadeOpacityEnabled() || !getParent()) return 255;
    return getParent()->getOpacityForChildren();
}

void Text::rebuild() {
    revealingLetters_ = false;
    // Nodes are detached before the lists are cleared; otherwise the old letters would stay behind
    // as children with nothing here pointing to them.
    for (TextGlyph* glyph : glyphs_)
        glyph->removeFromParent(true);
    glyphs_.clear();
    letters_.clear();

    FontLibrary& fonts = FontLibrary::getInstance();
    const SizedFont* font = getFont();
    // A set height wins, then the font's line skip, then 1.2 times the size, so 24 for size 20.
    effectiveLineHeight_ = lineHeight_ > 0 ? lineHeight_
                           : font          ? static_cast<float>(TTF_FontLineSkip(fonts.select(font)))
                                           : fontSize_ * 1.2f;

    const std::vector<char32_t> codepoints = utf8::decode(text_);
    characterCount_ = static_cast<int>(codepoints.size());
    letters_.assign(codepoints.size(), nullptr);

    // Each character's font and width first; then the lines; then one glyph node per drawn character.
    std::vector<const SizedFont*> glyphFonts(codepoints.size(), nullptr);
    std::vector<float> advances(codepoints.size(), 0.0f);
    for (std::size_t index = 0; index < codepoints.size(); ++index) {
        const char32_t codepoint = codepoints[index];
        if (codepoint == '\r' || codepoint == '\n') continue;
        glyphFonts[index] = isBlank(codepoint) ? nullptr : fonts.fontForCodepoint(font, codepoint, fontSize_);
        // A blank has no font of its own, so it is measured with the text's base font.
        advances[index] = advanceOf(glyphFonts[index] ? glyphFonts[index] : font, codepoint, fontSize_);
    }
    const std::vector<line_breaking::LineSpan> lines = line_breaking::breakLines(codepoints, advances, textArea_.width);

    float blockWidth = 0;
    for (const line_breaking::LineSpan& line : lines)
        blockWidth = std::max(blockWidth, line.width);
    // An empty text has height 0, whatever number of lines breakLines() returns.
    const float blockHeight = text_.empty() ? 0 : effectiveLineHeight_ * static_cast<float>(lines.size());
    const Size size{textArea_.width > 0 ? textArea_.width : blockWidth,
                    textArea_.height > 0 ? textArea_.height : blockHeight};
    setContentSize(size);

    // y grows upwards, so top is the height of the block's upper edge. With an area 100 high and
    // three lines of 20, it is 100 for Top, 80 for Center and 60 for Bottom.
    float top = size.height;
    if (vAlignment_ == TextVAlignment::Center) top = size.height - (size.height - blockHeight) / 2;
    if (vAlignment_ == TextVAlignment::Bottom) top = blockHeight;

    for (std::size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        const line_breaking::LineSpan& line = lines[lineIndex];
        float x = 0;
        // A line wider than the area gets a negative x here and sticks out on both sides.
        if (hAlignment_ == TextHAlignment::Center) x = (size.width - line.width) / 2;
        if (hAlignment_ == TextHAlignment::Right) x = size.width - line.width;
        const float bottom = top - effectiveLineHeight_ * static_cast<float>(lineIndex + 1);
        for (std::size_t index = line.begin; index < line.end; ++index) {
            const char32_t codepoint = codepoints[index];
            // No font at all (headless without fonts): letters still get nodes so reveals work.
            const bool drawn = !isBlank(codepoint) && (glyphFonts[index] || !font);
            if (drawn) {
                TextGlyph* glyph = TextGlyph::create(codepoint, glyphFonts[index], static_cast<int>(index));
                glyph->setContentSize(Size{advances[index], effectiveLineHeight_});
                glyph->setPosition(x, bottom);
                addChild(glyph);
                glyphs_.push_back(glyph);
                letters_[index] = glyph;
            }
            // Blanks move x too, which leaves the gaps between words.
            x += advances[index];
        }
    }
}

} // namespace engine
