/*
 * Walks a picojson value and appends its text to a string. appendJson chooses the branch by type,
 * and arrays and objects call back into it for their children, so stack use grows with nesting.
 * writeJson reserves an estimated size and then runs the same append code, so a poor estimate
 * costs a reallocation or spare memory, never wrong text.
 */
#include "engine/json/JsonWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace engine {

namespace {

/// What a byte becomes inside a JSON string: itself (empty), or its escape.
constexpr std::array<std::string_view, 256> makeEscapes() {
    // Entries not set below stay empty, including those from 0x80 up, so UTF-8 sequences pass
    // through unchanged.
    std::array<std::string_view, 256> escapes{};
    constexpr std::string_view kControl[32] = {
        "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
        "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
        "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
        "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
    for (int byte = 0; byte < 32; ++byte)
        escapes[static_cast<std::size_t>(byte)] = kControl[byte];
    escapes['"'] = "\\\"";
    escapes['\\'] = "\\\\";
    escapes['/'] = "\\/";
    escapes[0x7f] = "\\u007f";
    return escapes;
}

constexpr std::array<std::string_view, 256> kEscapes = makeEscapes();

/// A double as picojson writes it: whole numbers below 2^53 without a
/// fraction, anything else with 17 significant digits, always with '.'.
void appendJsonDouble(std::string& out, double number) {
    char buffer[64];
    double whole = 0;
    // The limit is 2^53, below which a double holds each whole number exactly. So 3.0 gives "3",
    // while 0.1 gives "0.10000000000000001" and 1e20 gives "1e+20".
    const bool integral = std::fabs(number) < 9007199254740992.0 && std::modf(number, &whole) == 0;
    const auto written = integral
                             ? std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, 0)
                             : std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 17);
    // to_chars writes no terminator; `ptr` marks the end of the text.
    out.append(buffer, written.ptr);
}

void appendArray(std::string& out, const picojson::array& array) {
    out += '[';
    for (std::size_t index = 0; index < array.size(); ++index) {
        if (index) out += ',';
        appendJson(out, array[index]);
    }
    out += ']';
}

void appendObject(std::string& out, const picojson::object& object) {
    out += '{';
    bool first = true;
    for (const auto& [name, member] : object) {
        if (!first) out += ',';
        first = false;
        appendJsonString(out, name);
        out += ':';
        appendJson(out, member);
    }
    out += '}';
}

/// A rough size of the text, so the buffer grows once or twice, not per member.
std::size_t estimatedLength(const picojson::value& value);

// 2 for the braces, and per member 4 for two quotes, colon and comma. {"id":7} is estimated at 2 +
// 2 + 4 + 24 = 32 bytes.
std::size_t estimatedLength(const picojson::object& object) {
    std::size_t length = 2;
    for (const auto& [name, member] : object)
        length += name.size() + 4 + estimatedLength(member);
    return length;
}

std::size_t estimatedLength(const picojson::value& value) {
    // Texts of nested JSON escape every quote and slash: half again is typical.
    if (value.is<std::string>()) return value.get<std::string>().size() * 3 / 2 + 2;
    if (value.is<picojson::object>()) return estimatedLength(value.get<picojson::object>());
    // 24 is enough for null, a bool or the longest number, and arrays start from it too: [1,2] is
    // estimated at 24 + 25 + 25 = 74.
    std::size_t length = 24;
    if (value.is<picojson::array>()) {
        for (const picojson::value& element : value.get<picojson::array>())
            length += estimatedLength(element) + 1;
    }
    return length;
}

} // namespace

// `text` must not point into `out`, because the resize may move the buffer. For the three bytes
// a"b the length is 2 + 1 + 2 + 1 = 6.
void appendJsonString(std::string& out, std::string_view text) {
    // Two passes: the exact length first, so the text is written in place
    // without growing the buffer per escape.
    std::size_t length = 2;
    for (const char byte : text) {
        // The cast is needed where char is signed: a byte from 0x80 up would otherwise become a
        // huge index.
        const std::size_t escaped = kEscapes[static_cast<unsigned char>(byte)].size();
        length += escaped ? escaped : 1;
    }
    const std::size_t start = out.size();
    out.resize(start + length);
    // Taken after the resize, which may reallocate. Both passes read the same table, so the
    // closing quote lands exactly on the last byte added.
    char* cursor = out.data() + start;
    *cursor++ = '"';
    for (const char byte : text) {
        const std::string_view escape = kEscapes[static_cast<unsigned char>(byte)];
        if (escape.empty()) {
            *cursor++ = byte;
        } else {
            cursor = std::copy(escape.begin(), escape.end(), cursor);
        }
    }
    *cursor = '"';
}

void appendJsonInteger(std::string& out, std::int64_t number) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, written.ptr);
}

// The integer test must come before the double test: picojson also answers true to is<double>()
// for an int64, and 9007199254740993 would lose its last digit as a double.
void appendJson(std::string& out, const picojson::value& value) {
    if (value.is<picojson::null>()) {
        out += "null";
    } else if (value.is<bool>()) {
        out += value.get<bool>() ? "true" : "false";
    } else if (value.is<std::int64_t>()) {
        appendJsonInteger(out, value.get<std::int64_t>());
    } else if (value.is<double>()) {
        appendJsonDouble(out, value.get<double>());
    } else if (value.is<std::string>()) {
        appendJsonString(out, value.get<std::string>());
    } else if (value.is<picojson::array>()) {
        appendArray(out, value.get<picojson::array>());
    } else {
        appendObject(out, value.get<picojson::object>());
    }
}

std::string writeJson(const picojson::value& value) {
    std::string out;
    out.reserve(estimatedLength(value));
    appendJson(out, value);
    return out;
}

// Takes the object directly, which spares the caller copying it into a picojson::value first.
std::string writeJson(const picojson::object& object) {
    std::string out;
    out.reserve(estimatedLength(object));
    appendObject(out, object);
    return out;
}

} // namespace engine
