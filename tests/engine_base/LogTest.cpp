// Log lines carry text from outside (URLs, headers, replies): a server must not
// be able to drive the terminal that shows the log, or split one line in two.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

TEST(LogTest, ControlCharactersAreEscapedAndReadableTextIsKept) {
    // A hex escape in a literal takes in every hex digit after it, so "\x9b" and "2J" are separate
    // literals; joined, the 2 would become part of the escape. Expected texts double the backslash
    // because the log must show the escape spelled out: byte 0x1b becomes four readable
    // characters.
    const struct {
        const char* name;
        // A std::string, not a const char*, so that the zero-byte case keeps its length of 3.
        std::string text;
        std::string logged;
    } cases[] = {
        {"plain text", "GET http://127.0.0.1:7701/api/login/ failed", "GET http://127.0.0.1:7701/api/login/ failed"},
        {"terminal colour", "\x1b[31mred", "\\x1b[31mred"},
        {"window title and bell", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"a line break that forges a second line", "a\r\npomeline error: forged", "a\\x0d\\x0apomeline error: forged"},
        {"tab and delete", "a\tb\x7f", "a\\x09b\\x7f"},
        {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
        {"Japanese text", "ゆうき", "ゆうき"},
        {"an 8-bit control sequence introducer",
         "\x9b"
         "2J",
         "\\x9b2J"},
        {"the same as UTF-8",
         "\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},
        {"a cut UTF-8 sequence", "\xe3\x81", "\\xe3\\x81"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::escapeForLog(c.text), c.logged);
    }
}

TEST(LogTest, EveryLineReachesTheSinkEscaped) {
    std::vector<std::string> lines;
    const engine::LogSink previous =
        engine::setLogSink([&lines](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    engine::logWarning("HTTP POST failed: redirect to https://evil.test/\x1b[2J not followed");
    // Put back before the checks: the sink refers to the local vector, and a failing ASSERT_EQ
    // returns at once, which would leave the sink installed after the vector is gone.
    engine::setLogSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "HTTP POST failed: redirect to https://evil.test/\\x1b[2J not followed");
}

} // namespace
