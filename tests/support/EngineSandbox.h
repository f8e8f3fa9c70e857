#pragma once
// Points the engine's process-wide services at one test's folders and puts
// them back afterwards: resource search paths, the writable path with its
// key-value store, a fixed clock and a recording analytics sink.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Analytics.h"

namespace testing_support {

class EngineSandbox {
public:
    EngineSandbox(std::vector<std::string> searchPaths, const std::string& writablePath, std::int32_t now);
    /// Clears the clock, closes the store and restores the search paths and the silent analytics sink.
    ~EngineSandbox();
    EngineSandbox(const EngineSandbox&) = delete;
    EngineSandbox& operator=(const EngineSandbox&) = delete;

    const std::shared_ptr<engine::RecordingAnalytics> analytics = std::make_shared<engine::RecordingAnalytics>();

private:
    std::string previousRoot_;
    std::vector<std::string> previousSearchPaths_;
};

} // namespace testing_support
