/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Going to UTF-16, decodeUtf8
 * validates each sequence and larger code points are split into surrogate pairs; going back, pairs
 * are joined and appendUtf8 writes the bytes. Malformed input never stops either direction.
 */
#include "engine/host/TextEncoding.h"

namespace engine {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes the sequence at `position` and moves past it; a malformed or
// overlong sequence yields the replacement character and skips one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& position) {
    auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    unsigned char lead = byte(position);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    // A lead of 0xE2 gives 3. A stray continuation byte, 0x80 to 0xBF, gives 0 and is rejected
    // below.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || position + length > text.size()) {
        ++position;
        return replacement;
    }
    // The mask keeps the payload bits of the lead. For E2 82 AC it leaves 0x2, and the loop builds
    // 0x82, then 0x20AC.
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(position + i);
        if ((next & 0xC0) != 0x80) {
            // Moving one byte, not the whole length, lets the byte that broke the sequence be read
            // again as a possible lead.
            ++position;
            return replacement;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Indexed by length. C0 80 decodes to 0, below the 0x80 needed for two bytes, so it is
    // overlong.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++position;
        return replacement;
    }
    position += length;
    return codePoint;
}

void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes.
    out.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        char32_t codePoint = decodeUtf8(text, position);
        if (codePoint >= 0x10000) {
            // U+1F600 becomes 0xF600 here, which splits into D83D and DE00.
            codePoint -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
            out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            out += static_cast<char16_t>(codePoint);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the worst case; a surrogate pair needs four for its two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            appendUtf8(out, replacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace engine
