/*
 * Makes each log line printable and hands it to the installed sink, or to stderr when there is
 * none. The three level functions go through logLine, which escapes the text first and then calls
 * the sink with the mutex held. setLogSink takes the same mutex, so a swap waits for a line in
 * progress. A sink must not log or swap sinks itself, because the mutex is not recursive.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>

namespace engine {
namespace {

// A function-local static is built on first use, so logging also works while other globals are
// being initialised.
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

/// Bytes of the printable UTF-8 character that starts `text`; 0 when it is a
/// control character or not valid UTF-8 (overlong forms and surrogates included).
std::size_t printableCharacterLength(std::string_view text) {
    // Reads the first byte unchecked, so the text must not be empty.
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    // Per sequence length: the lead byte's marker bits, its payload bits, the smallest code point it may carry.
    static constexpr struct {
        unsigned char mask, marker, payload;
        char32_t smallest;
    } forms[] = {{0xe0, 0xc0, 0x1f, 0x80}, {0xf0, 0xe0, 0x0f, 0x800}, {0xf8, 0xf0, 0x07, 0x10000}};
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    for (std::size_t form = 0; form < std::size(forms) && length == 0; ++form) {
        // For the bytes c3 a9 the first form matches: length 2, payload 3, then (3 << 6) | 0x29
        // gives U+00E9.
        if ((lead & forms[form].mask) != forms[form].marker) continue;
        length = form + 2;
        codePoint = lead & forms[form].payload;
        smallest = forms[form].smallest;
    }
    // Catches stray continuation bytes and sequences cut off by the end of the text.
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3f);
    }
    const bool isC1Control = codePoint <= 0x9f;
    const bool isSurrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
    // The overlong pair c0 af decodes to 0x2f, below the two-byte minimum of 0x80, and is
    // rejected.
    if (codePoint < smallest || isC1Control || isSurrogate || codePoint > 0x10ffff) return 0;
    return length;
}

} // namespace

std::string escapeForLog(std::string_view text) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        if (const std::size_t length = printableCharacterLength(text)) {
            escaped.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        // Only one byte is escaped before decoding resumes, so valid characters after a bad byte
        // survive; a newline becomes "\x0a".
        const auto byte = static_cast<unsigned char>(text.front());
        escaped += "\\x";
        escaped += hexDigits[byte >> 4];
        escaped += hexDigits[byte & 0x0f];
        text.remove_prefix(1);
    }
    return escaped;
}

void logLine(LogLevel level, std::string_view line) {
    const std::string printable = escapeForLog(line);
    // Worker threads log too (network, downloads), so the sink is guarded.
    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        currentSink()(level, printable);
        return;
    }
    std::fprintf(stderr, "pomeline %s: %s\n", levelName(level), printable.c_str());
}

void logInfo(std::string_view line) { logLine(LogLevel::Info, line); }
void logWarning(std::string_view line) { logLine(LogLevel::Warning, line); }
void logError(std::string_view line) { logLine(LogLevel::Error, line); }

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    // Returning the former sink lets a caller restore it; an empty sink switches back to stderr.
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace engine
