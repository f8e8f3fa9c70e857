/*
 * Saves the resource root and search paths before redirecting the engine's shared services, and
 * puts both back on destruction. The root is saved although the constructor leaves it alone, which
 * covers a test that changes it.
 */
#include "tests/support/EngineSandbox.h"

#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"

namespace testing_support {

EngineSandbox::EngineSandbox(std::vector<std::string> searchPaths, const std::string& writablePath, std::int32_t now) {
    auto& files = engine::FileUtils::getInstance();
    previousRoot_ = files.getResourceRoot();
    previousSearchPaths_ = files.getSearchPaths();
    files.setSearchPaths(std::move(searchPaths));
    // Closed before the path changes, so a store opened for an earlier folder is not carried over.
    engine::KeyValueStore::getInstance().close();
    files.setWritablePath(writablePath);
    engine::Clock::setFixedTime(now);
    engine::Analytics::setSink(analytics);
}

EngineSandbox::~EngineSandbox() {
    engine::Analytics::setSink(nullptr);
    engine::Clock::clearFixedTime();
    engine::KeyValueStore::getInstance().close();
    auto& files = engine::FileUtils::getInstance();
    files.setResourceRoot(previousRoot_);
    files.setSearchPaths(previousSearchPaths_);
}

} // namespace testing_support
