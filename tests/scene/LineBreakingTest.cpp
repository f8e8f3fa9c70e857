// Where lines end, with made-up widths (a Latin letter 1, anything else 2) so
// the rules show without a font: words kept whole, Japanese line-start and
// line-end rules, no lone character on a paragraph's last line, long words,
// hard breaks and hanging spaces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/LineBreaking.h"
#include "engine/ui/Utf8.h"

namespace {

using engine::line_breaking::breakLines;

/// UTF-8 of one character (the test texts hold no character past U+FFFF).
std::string encode(char32_t codepoint) {
    std::string bytes;
    if (codepoint < 0x80) {
        bytes += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        bytes += static_cast<char>(0xC0 | (codepoint >> 6));
        bytes += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else {
        bytes += static_cast<char>(0xE0 | (codepoint >> 12));
        bytes += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codepoint & 0x3F));
    }
    return bytes;
}

/// The drawn part of every line (hanging spaces left out), joined by '|'.
std::string linesOf(const std::string& utf8Text, float width) {
    const std::vector<char32_t> text = engine::utf8::decode(utf8Text);
    std::vector<float> advances;
    for (char32_t codepoint : text)
        advances.push_back(codepoint < 0x80 ? 1.0f : 2.0f);
    std::string joined;
    const auto lines = breakLines(text, advances, width);
    for (std::size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        if (lineIndex > 0) joined += '|';
        float drawn = 0;
        for (std::size_t index = lines[lineIndex].begin; index < lines[lineIndex].end; ++index) {
            if (drawn >= lines[lineIndex].width) break;
            drawn += advances[index];
            joined += encode(text[index]);
        }
    }
    return joined;
}

TEST(LineBreaking, LinesEndWhereTheRulesAllow) {
    const struct {
        const char* text;
        float width;
        const char* lines;
    } cases[] = {
        // Latin: between words, never inside one.
        {"five times", 7, "five|times"},
        {"It is five times", 10, "It is five|times"},
        {"well-known", 6, "well-|known"},
        {"ab  cd", 3, "ab|cd"}, // the spaces hang and do not start the next line
        // A word longer than the line breaks between letters after all.
        {"abcdefghij", 4, "abcd|efgh|ij"},
        {"a bcdefgh", 4, "a|bcde|fgh"},
        // Japanese: anywhere between characters, but no line starts with these...
        {"ああああ。いい", 8, "あああ|あ。いい"},
        {"あいうっ", 6, "あい|うっ"},
        {"ケーキー", 6, "ケー|キー"},
        {"はい、そう」", 6, "はい、|そう」"},
        {"なに！？", 6, "な|に！？"},
        // ...and none ends with an opening bracket.
        {"ああ「あい」", 6, "ああ|「あ|い」"},
        {"あ（笑）です", 4, "あ|（笑）|です"}, // nothing keeps the rules: "）" hangs past the width
        // Japanese next to Latin may break between the two.
        {"Lv.12さくら", 7, "Lv.12さ|くら"},
        // A wrapped Japanese paragraph ends in a line of two characters at least (punctuation aside)...
        {"ここにいてもいいよ。私が会いに来る", 32, "ここにいてもいいよ。私が会いに|来る"},
        {"あいうえおいた。」", 14, "あいうえお|いた。」"},
        {"ああああああ\nい", 10, "ああああ|ああ|い"}, // before a line break too; an unwrapped line stays
        // (where the line above has nothing to give, "な|に！？" and "「あ|い」" above, it stays)
        // Line breaks, with or without a width.
        {"a\r\nb\rc\nd", 0, "a|b|c|d"},
        {"a\n\nb", 0, "a||b"},
        // Every line keeps a character, however narrow.
        {"ああ", 1, "あ|あ"},
        {"。。。", 2, "。。。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesOf(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

TEST(LineBreaking, WidthsLeaveHangingSpacesOut) {
    const std::vector<char32_t> text = engine::utf8::decode("ab   cd ");
    const std::vector<float> advances(text.size(), 1.0f);
    const auto lines = breakLines(text, advances, 4);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].width, 2);
    EXPECT_EQ(lines[1].begin, 5u) << "the next line starts at the word, not at the spaces";
    EXPECT_FLOAT_EQ(lines[1].width, 2);
}

} // namespace
