/*
 * Decodes, counts and cuts UTF-8 text by character instead of by byte. All the functions walk the
 * text with the same step, which returns how many bytes to move on, so their character counts
 * agree and a cut falls between two steps.
 */
#include "engine/ui/Utf8.h"

namespace engine::utf8 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

/// Length in bytes of the character starting at `index`, and its codepoint.
std::size_t next(std::string_view text, std::size_t index, char32_t& codepoint) {
    const auto byte = static_cast<unsigned char>(text[index]);
    std::size_t length = 0;
    if (byte < 0x80) {
        codepoint = byte;
        return 1;
    }
    if ((byte & 0xE0) == 0xC0) {
        length = 2;
        codepoint = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
        length = 3;
        codepoint = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
        length = 4;
        codepoint = byte & 0x07;
    } else {
        codepoint = kReplacement;
        return 1;
    }
    // The text ends inside this sequence; checking here keeps the loop below within the text.
    if (index + length > text.size()) {
        codepoint = kReplacement;
        return 1;
    }
    for (std::size_t offset = 1; offset < length; ++offset) {
        const auto continuation = static_cast<unsigned char>(text[index + offset]);
        if ((continuation & 0xC0) != 0x80) {
            codepoint = kReplacement;
            // Moves on by one byte only, so the byte that broke the sequence is read again as a
            // possible start.
            return 1;
        }
        // Each continuation byte adds six bits: E3 81 82 goes from 0x3 to 0xC1 to 0x3042.
        codepoint = (codepoint << 6) | (continuation & 0x3F);
    }
    return length;
}

} // namespace

std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> codepoints;
    // A character takes at least one byte, so the byte count is an upper bound.
    codepoints.reserve(text.size());
    char32_t codepoint = 0;
    for (std::size_t index = 0; index < text.size(); index += next(text, index, codepoint)) {
        next(text, index, codepoint);
        codepoints.push_back(codepoint);
    }
    return codepoints;
}

int length(std::string_view text) {
    int count = 0;
    char32_t codepoint = 0;
    for (std::size_t index = 0; index < text.size(); index += next(text, index, codepoint))
        ++count;
    return count;
}

std::string truncate(std::string_view text, int characters) {
    std::size_t index = 0;
    char32_t codepoint = 0;
    // A count of zero or less gives an empty string, one beyond the end the whole text.
    for (int count = 0; count < characters && index < text.size(); ++count)
        index += next(text, index, codepoint);
    return std::string(text.substr(0, index));
}

std::string removeLast(std::string_view text) {
    const int count = length(text);
    return count == 0 ? std::string() : truncate(text, count - 1);
}

} // namespace engine::utf8
