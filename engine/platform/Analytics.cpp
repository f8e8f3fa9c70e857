/*
 * Hands out one shared analytics sink that exists from first use: a silent one until setSink()
 * installs another. RecordingAnalytics instead appends its calls to a list, in call order, so they
 * can be read back.
 */
#include "engine/platform/Analytics.h"

namespace engine {
namespace {

class SilentAnalytics : public AnalyticsSink {
public:
    void createTracker(std::string_view) override {}
    void startSession() override {}
    void setUserId(std::string_view) override {}
    void logScreenView(std::string_view) override {}
    void logEvent(std::string_view, std::string_view, std::string_view, int) override {}
};

std::shared_ptr<AnalyticsSink>& installedSink() {
    static std::shared_ptr<AnalyticsSink> sink = std::make_shared<SilentAnalytics>();
    return sink;
}

} // namespace

AnalyticsSink& Analytics::get() { return *installedSink(); }

// Null brings back the silent sink, so get() can dereference without a check. A reference from
// get() doesn't keep the sink alive, so fetch it again after this call.
void Analytics::setSink(std::shared_ptr<AnalyticsSink> sink) {
    installedSink() = sink ? std::move(sink) : std::make_shared<SilentAnalytics>();
}

// The id goes in the fourth field, which logEvent() uses for its label; unused fields stay empty
// or 0.
void RecordingAnalytics::createTracker(std::string_view trackerId) {
    entries.push_back({"tracker", "", "", std::string(trackerId), 0});
}

void RecordingAnalytics::startSession() { entries.push_back({"session", "", "", "", 0}); }

void RecordingAnalytics::setUserId(std::string_view userId) {
    entries.push_back({"user", "", "", std::string(userId), 0});
}

void RecordingAnalytics::logScreenView(std::string_view screenName) {
    entries.push_back({"screen", "", "", std::string(screenName), 0});
}

void RecordingAnalytics::logEvent(std::string_view category, std::string_view action, std::string_view label,
                                  int value) {
    entries.push_back({"event", std::string(category), std::string(action), std::string(label), value});
}

std::vector<RecordingAnalytics::Entry> RecordingAnalytics::events() const {
    std::vector<Entry> result;
    for (const Entry& entry : entries) {
        if (entry.kind == "event") result.push_back(entry);
    }
    return result;
}

} // namespace engine
