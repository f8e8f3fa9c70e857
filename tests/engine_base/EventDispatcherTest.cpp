/*
 * Checks in which order listeners run, and what adding or removing them does, even in the middle
 * of a dispatch. Listeners append a text to calls, so the list shows who ran and when. The
 * dispatcher is a singleton that outlives each test, while the lambdas refer to the test's own
 * variables, so teardown has to remove them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/EventDispatcher.h"

using engine::CustomEvent;
using engine::EventDispatcher;

class EventDispatcherTest : public ::testing::Test {
protected:
    void TearDown() override { dispatcher.removeAllEventListeners(); }
    EventDispatcher& dispatcher = EventDispatcher::getInstance();
    std::vector<std::string> calls;
};

TEST_F(EventDispatcherTest, ListenersRunInOrderAndReceiveThePayload) {
    int payload = 7;
    dispatcher.addCustomEventListener("ExpNotification", [&](const CustomEvent& event) {
        // The payload is an untyped pointer, so the listener must cast it to the type the sender
        // passed, here int.
        calls.push_back("first " + std::to_string(*static_cast<int*>(event.userData)));
    });
    dispatcher.addCustomEventListener("ExpNotification", [&](const CustomEvent& event) {
        calls.push_back("second " + std::string(event.name));
    });
    dispatcher.addCustomEventListener("MoodNotification", [&](const CustomEvent&) { calls.push_back("mood"); });

    dispatcher.dispatchCustomEvent("ExpNotification", &payload);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "second ExpNotification"}));
}

TEST_F(EventDispatcherTest, RemovalDuringDispatchSkipsAndAdditionWaitsForTheNextEvent) {
    // Captured by reference because the id is known only after the first listener, which uses it,
    // has been added.
    engine::ListenerId second = 0;
    dispatcher.addCustomEventListener("ComeBack", [&](const CustomEvent&) {
        calls.push_back("first");
        dispatcher.removeEventListener(second);
        dispatcher.addCustomEventListener("ComeBack", [&](const CustomEvent&) { calls.push_back("added"); });
    });
    second = dispatcher.addCustomEventListener("ComeBack", [&](const CustomEvent&) { calls.push_back("second"); });

    dispatcher.dispatchCustomEvent("ComeBack");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    dispatcher.dispatchCustomEvent("ComeBack");
    // The first listener runs again and adds another "added", but that one waits too, so only the
    // one from the first dispatch is heard.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST_F(EventDispatcherTest, RemovingEveryListenerOfANameFromInsideOneStopsTheRest) {
    for (int index = 0; index < 3; ++index) {
        dispatcher.addCustomEventListener("FeverNotification", [&, index](const CustomEvent&) {
            calls.push_back(std::to_string(index));
            dispatcher.removeCustomEventListeners("FeverNotification");
        });
    }
    dispatcher.dispatchCustomEvent("FeverNotification");
    EXPECT_EQ(calls, (std::vector<std::string>{"0"}));
    EXPECT_EQ(dispatcher.listenerCount("FeverNotification"), 0u);
}

TEST_F(EventDispatcherTest, OwnerRemovalLeavesOtherOwnersListening) {
    // Only the addresses serve as owner identities; the values are not used.
    int ownerA = 0;
    int ownerB = 0;
    dispatcher.addCustomEventListener("JumpNotification", [&](const CustomEvent&) { calls.push_back("a"); }, &ownerA);
    dispatcher.addCustomEventListener("JumpNotification", [&](const CustomEvent&) { calls.push_back("b"); }, &ownerB);
    dispatcher.removeEventListenersForOwner(&ownerA);
    dispatcher.dispatchCustomEvent("JumpNotification");
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}
