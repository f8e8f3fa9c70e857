/*
 * Turns analytics calls into lines of a log file. Each override builds its own fields and passes
 * them with a kind to write, which stamps them and appends one serialized object. The stream's
 * state is the only switch: once it has failed, further calls do nothing.
 */
#include "desktop/host/JsonLinesAnalytics.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace desktop {
namespace {

picojson::value text(std::string_view value) { return picojson::value(std::string(value)); }

} // namespace

// path_ is initialised before file_, so the stream opens the member rather than the moved-from
// parameter.
JsonLinesAnalytics::JsonLinesAnalytics(std::string path) : path_(std::move(path)), file_(path_, std::ios::app) {
    if (!file_) engine::logError("analytics log " + path_ + " cannot be opened; analytics are dropped");
}

std::string JsonLinesAnalytics::getDefaultPath() {
    return engine::FileUtils::getInstance().getWritablePath() + "analytics.log";
}

void JsonLinesAnalytics::createTracker(std::string_view trackerId) { write("tracker", {{"id", text(trackerId)}}); }

void JsonLinesAnalytics::startSession() { write("session", {}); }

void JsonLinesAnalytics::setUserId(std::string_view userId) { write("user", {{"id", text(userId)}}); }

void JsonLinesAnalytics::logScreenView(std::string_view screenName) { write("screen", {{"name", text(screenName)}}); }

void JsonLinesAnalytics::logEvent(std::string_view category, std::string_view action, std::string_view label,
                                  int value) {
    write("event", {{"category", text(category)},
                    {"action", text(action)},
                    {"label", text(label)},
                    {"value", picojson::value(static_cast<std::int64_t>(value))}});
}

void JsonLinesAnalytics::write(std::string_view kind, picojson::object fields) {
    if (!file_) return;
    fields["time"] = picojson::value(static_cast<std::int64_t>(engine::Clock::now()));
    fields["kind"] = text(kind);
    // A picojson object is a std::map, so keys come out sorted: a session line reads
    // {"kind":"session","time":...}. Flushing leaves complete lines for a reader while the game
    // runs.
    file_ << picojson::value(fields).serialize() << '\n' << std::flush;
}

} // namespace desktop
