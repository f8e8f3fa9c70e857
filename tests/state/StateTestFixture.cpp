/*
 * Gives each test a fresh engine sandbox, records the posted event names, and resets the
 * DataManager on both sides so that no state passes between tests.
 */
#include "tests/state/StateTestFixture.h"

#include "engine/scene/EventDispatcher.h"
#include "game/state/DataManagerTesting.h"

namespace {

// Every custom event the game state posts.
const char* const kStateEvents[] = {"ExpNotification",  "LevelUpNotification",   "MoodNotification", "E_G_Notification",
                                    "G_B_Notification", "TalkCountNotification", "ComeBack"};

} // namespace

void StateTest::SetUp() {
    sandbox_.emplace(std::vector<std::string>{content.path(), testing_support::sourcePath("tests/state/fixtures/")},
                     store.path(), kNow);
    analytics = sandbox_->analytics;
    auto& dispatcher = engine::EventDispatcher::getInstance();
    for (const char* name : kStateEvents) {
        // The lambda holds its own share of the list, and the owner argument lets TearDown remove
        // all listeners together.
        dispatcher.addCustomEventListener(
            name, [events = events_](const engine::CustomEvent& event) { events->emplace_back(event.name); }, this);
    }
    // Last, so the next getInstance() reads this test's sandbox.
    DataManagerTesting::resetInstance();
}

void StateTest::TearDown() {
    // Goes before the sandbox it was built on.
    DataManagerTesting::resetInstance();
    engine::EventDispatcher::getInstance().removeEventListenersForOwner(this);
    sandbox_.reset();
}

DataManager& StateTest::rebuild() {
    DataManagerTesting::resetInstance();
    return DataManager::getInstance();
}
