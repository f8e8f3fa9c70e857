/*
 * Checks that a sink installed in Analytics receives screen views and events in order with their
 * arguments. After setSink(nullptr) calls are still allowed, but the old recorder no longer gets
 * them.
 */
#include <gtest/gtest.h>

#include "engine/platform/Analytics.h"

TEST(AnalyticsTest, InstalledRecorderReceivesCallsInOrderAndResetRestoresSilence) {
    auto recorder = std::make_shared<engine::RecordingAnalytics>();
    engine::Analytics::setSink(recorder);
    engine::Analytics::get().logScreenView("9MainScene");
    engine::Analytics::get().logEvent("LEVEL_UP", "LEVEL_UP", "3", 3);
    engine::Analytics::setSink(nullptr);
    engine::Analytics::get().logScreenView("ignored");

    using Entry = engine::RecordingAnalytics::Entry;
    EXPECT_EQ(recorder->entries, (std::vector<Entry>{{"screen", "", "", "9MainScene", 0},
                                                      {"event", "LEVEL_UP", "LEVEL_UP", "3", 3}}));
}
