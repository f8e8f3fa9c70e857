/*
 * Sends log lines to one process-wide sink, or to standard error while none is set. Logging and
 * replacing the sink share a mutex.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {
namespace {

// A function-local static, so logging already works during other files' static initialisation.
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

} // namespace

void logLine(LogLevel level, std::string_view line) {
    // Worker threads log too (network, downloads), so the sink is guarded.
    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        // Runs with the non-recursive mutex held, so a sink must not log or call setLogSink
        // itself.
        currentSink()(level, line);
        return;
    }
    // The explicit length is needed because a string_view need not end in a null byte.
    std::fprintf(stderr, "pomeline %s: %.*s\n", levelName(level), static_cast<int>(line.size()), line.data());
}

void logInfo(std::string_view line) { logLine(LogLevel::Info, line); }
void logWarning(std::string_view line) { logLine(LogLevel::Warning, line); }
void logError(std::string_view line) { logLine(LogLevel::Error, line); }

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace engine
