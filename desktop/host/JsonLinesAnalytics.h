#pragma once
// The desktop's analytics sink: one JSON object per line, appended to a log
// file (normally "analytics.log" in the writable path) and flushed at once,
// so a session can be followed while it runs and read back afterwards.
// Every line carries "time" (game clock) and "kind": "tracker" (with "id"),
// "session", "user" (with "id"), "screen" (with "name") or "event" (with
// "category", "action", "label", "value").

#include <fstream>
#include <string>

#include <picojson.h>

#include "engine/platform/Analytics.h"

namespace desktop {

class JsonLinesAnalytics : public engine::AnalyticsSink {
public:
    /// Appends to `path`; a file that cannot be opened is reported once and
    /// the sink drops everything.
    explicit JsonLinesAnalytics(std::string path);

    void createTracker(std::string_view trackerId) override;
    void startSession() override;
    void setUserId(std::string_view userId) override;
    void logScreenView(std::string_view screenName) override;
    void logEvent(std::string_view category, std::string_view action, std::string_view label, int value) override;

    static std::string getDefaultPath();

private:
    void write(std::string_view kind, picojson::object fields);

    std::string path_;
    std::ofstream file_;
};

} // namespace desktop
