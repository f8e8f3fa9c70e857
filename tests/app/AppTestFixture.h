#pragma once
// Shared set-up for the application shell tests: a real store in a temporary
// folder, a fixed clock, a recording audio engine and analytics sink, fresh
// DataManager and CustomAudioManager singletons, and an in-process host
// whose LocalNotification and AppActivity classes record what they receive.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/host/InProcessHostBridge.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/audio/AudioEngine.h"
#include "tests/support/EngineSandbox.h"
#include "tests/support/TestSupport.h"

class AppTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kNow = 1'700'000'000;

    /// One scheduleLocal call as the host received it.
    struct Scheduled {
        int fireDate;
        std::string title;
        std::string secondTitle;
        std::string body;
        bool operator==(const Scheduled&) const = default;
    };

    void SetUp() override;
    void TearDown() override;

    /// Replaces the host's notification class by nothing.
    void removeNotificationHost();

    testing_support::TemporaryFolder store;
    testing_support::TemporaryFolder content;
    std::shared_ptr<engine::InProcessHostBridge> host;
    std::shared_ptr<engine::RecordingAudioEngine> audio;
    std::shared_ptr<engine::RecordingAnalytics> analytics;

    /// What the host's AppActivity.getCurrentLanguage answers.
    std::string hostLanguage = "ja";
    std::vector<Scheduled> scheduled;
    int clearCalls = 0;

private:
    std::optional<testing_support::EngineSandbox> sandbox_;
};

/// For tests that launch the application: its scenes are dropped and the
/// device language is put back to Japanese afterwards.
class RunningAppTest : public AppTest {
protected:
    void TearDown() override;
};
