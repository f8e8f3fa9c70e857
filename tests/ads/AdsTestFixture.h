#pragma once
// A host that records every ad call ("ads/AdMob.createBanner(id,0)") and
// answers show calls as the test says, fresh ad singletons, a real store in
// a temporary folder, and a scene harness for events.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/host/InProcessHostBridge.h"
#include "tests/support/EngineSandbox.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Records `hostClass`.`method` with `signature`; returns `result` (HostNull for void methods).
    void hostMethod(std::string hostClass, std::string method, std::string signature,
                    engine::HostValue result = engine::HostNull{});
    /// The calls recorded since the last clear, as "class.method(arguments)".
    std::vector<std::string> calls;
    /// Calls of one method name only.
    std::vector<std::string> callsOf(std::string_view method) const;
    /// A host callback, as the host makes it.
    static void callBack(std::string_view hostClass, std::string_view method, std::optional<int> size = {});

    std::shared_ptr<engine::InProcessHostBridge> bridge = std::make_shared<engine::InProcessHostBridge>();
    /// What each show method answers ("ads/AdMob.showInterstitial" -> true).
    std::map<std::string, bool> answers;
    testing_support::TemporaryFolder store;
    std::optional<testing_support::SceneHarness> harness;

private:
    std::optional<testing_support::EngineSandbox> sandbox_;
};
