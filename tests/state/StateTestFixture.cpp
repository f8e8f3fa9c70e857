#include "tests/state/StateTestFixture.h"

#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/EventDispatcher.h"
#include "game/state/DataManagerTesting.h"

namespace {

// Every custom event the game state posts.
const char* const kStateEvents[] = {"ExpNotification",  "LevelUpNotification",   "MoodNotification", "E_G_Notification",
                                    "G_B_Notification", "TalkCountNotification", "ComeBack"};

} // namespace

void StateTest::SetUp() {
    auto& files = engine::FileUtils::getInstance();
    previousRoot_ = files.getResourceRoot();
    previousSearchPaths_ = files.getSearchPaths();
    files.setSearchPaths({content.path(), testing_support::sourcePath("tests/state/fixtures/")});
    engine::KeyValueStore::getInstance().close();
    files.setWritablePath(store.path());
    engine::Clock::setFixedTime(kNow);
    analytics = std::make_shared<engine::RecordingAnalytics>();
    engine::Analytics::setSink(analytics);
    auto& dispatcher = engine::EventDispatcher::getInstance();
    for (const char* name : kStateEvents) {
        dispatcher.addCustomEventListener(
            name, [events = events_](const engine::CustomEvent& event) { events->emplace_back(event.name); }, this);
    }
    DataManagerTesting::resetInstance();
}

void StateTest::TearDown() {
    DataManagerTesting::resetInstance();
    engine::EventDispatcher::getInstance().removeEventListenersForOwner(this);
    engine::Analytics::setSink(nullptr);
    engine::Clock::clearFixedTime();
    engine::KeyValueStore::getInstance().close();
    auto& files = engine::FileUtils::getInstance();
    files.setResourceRoot(previousRoot_);
    files.setSearchPaths(previousSearchPaths_);
}

DataManager& StateTest::rebuild() {
    DataManagerTesting::resetInstance();
    return DataManager::getInstance();
}
