#pragma once
// Shared set-up for the game state tests: a real store in a temporary
// folder, the fixture master data (overridable per test through `content`),
// a fixed clock, recorded analytics and events, and a fresh DataManager.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Analytics.h"
#include "game/state/DataManager.h"
#include "tests/support/EngineSandbox.h"
#include "tests/support/TestSupport.h"

class StateTest : public ::testing::Test {
protected:
    /// The fixed "now" of every test.
    static constexpr int kNow = 1'700'000'000;

    void SetUp() override;
    void TearDown() override;

    /// A DataManager built from the current files and store.
    DataManager& rebuild();
    /// Writes a file that overrides the fixture file of the same name.
    void writeContent(const std::string& name, const std::string& text) { content.write(name, text); }

    /// Names of the custom events posted since SetUp, in order.
    const std::vector<std::string>& events() const { return *events_; }
    void clearEvents() { events_->clear(); }

    testing_support::TemporaryFolder store;
    testing_support::TemporaryFolder content;
    std::shared_ptr<engine::RecordingAnalytics> analytics;

private:
    std::shared_ptr<std::vector<std::string>> events_ = std::make_shared<std::vector<std::string>>();
    std::optional<testing_support::EngineSandbox> sandbox_;
};
