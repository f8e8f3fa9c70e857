#pragma once
// One-line diagnostics for the whole system. Every failure the engine
// recovers from is reported here in a single line naming the file, key or
// URL and what went wrong.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Receives every log line; installed by tests and hosts that keep their own log.
using LogSink = std::function<void(LogLevel level, std::string_view line)>;

/// `text` with every byte that could drive a terminal or break the line
/// written as \xNN: C0 controls (line breaks and escape included), DEL, C1
/// controls, and bytes that are not valid UTF-8. Readable text, Japanese
/// included, is kept. Every line logged goes through it, since lines carry
/// text from outside (URLs, headers, reply excerpts).
std::string escapeForLog(std::string_view text);

void logInfo(std::string_view line);
void logWarning(std::string_view line);
void logError(std::string_view line);
void logLine(LogLevel level, std::string_view line);

/// Replaces the sink; an empty sink restores the default (standard error).
/// Returns the previous sink so a scope can put it back.
LogSink setLogSink(LogSink sink);

} // namespace engine
