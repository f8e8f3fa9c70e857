#pragma once
// Conversions between decimal text and integers, as the master data files and
// the saved state use them.

#include <cctype>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace Util {

/// The decimal integer at the start of `text`: leading white space is
/// skipped, one optional sign is accepted, parsing stops at the first
/// non-digit. Text without digits gives 0; a value beyond the range of T is
/// clamped to it.
template <std::integral T> T stringParse(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 10 - 1;
    std::int64_t magnitude = 0;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
        if (magnitude < limit) magnitude = magnitude * 10 + (text[position] - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < static_cast<std::int64_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (value > static_cast<std::int64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

/// The decimal text of `value`.
template <std::integral T> std::string parseString(T value) { return std::to_string(value); }

} // namespace Util
