#pragma once
// The analytics sink the game reports to: a tracker, a session, the user id,
// screen views and events. The host installs its implementation; the default
// sink drops everything. Tests install a RecordingAnalytics.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void createTracker(std::string_view trackerId) = 0;
    virtual void startSession() = 0;
    virtual void setUserId(std::string_view userId) = 0;
    virtual void logScreenView(std::string_view screenName) = 0;
    virtual void logEvent(std::string_view category, std::string_view action, std::string_view label, int value) = 0;
};

class Analytics {
public:
    /// The installed sink (never null).
    static AnalyticsSink& get();
    /// Installs `sink`; null restores the sink that drops everything.
    static void setSink(std::shared_ptr<AnalyticsSink> sink);
};

/// Keeps every call in order, for tests.
class RecordingAnalytics : public AnalyticsSink {
public:
    struct Entry {
        std::string kind; ///< "tracker", "session", "user", "screen" or "event"
        std::string category;
        std::string action;
        std::string label;
        int value = 0;
        bool operator==(const Entry&) const = default;
    };

    void createTracker(std::string_view trackerId) override;
    void startSession() override;
    void setUserId(std::string_view userId) override;
    void logScreenView(std::string_view screenName) override;
    void logEvent(std::string_view category, std::string_view action, std::string_view label, int value) override;

    /// Events of kind "event" only.
    std::vector<Entry> events() const;
    std::vector<Entry> entries;
};

} // namespace engine
