#pragma once
// One-line diagnostics for the whole system. Every failure the engine
// recovers from is reported here in a single line naming the file, key or
// URL and what went wrong.

#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Receives every log line; installed by tests and hosts that keep their own log.
using LogSink = std::function<void(LogLevel level, std::string_view line)>;

void logInfo(std::string_view line);
void logWarning(std::string_view line);
void logError(std::string_view line);
void logLine(LogLevel level, std::string_view line);

/// Replaces the sink; an empty sink restores the default (standard error).
/// Returns the previous sink so a scope can put it back.
LogSink setLogSink(LogSink sink);

} // namespace engine
