#pragma once
// Custom events: named notifications with an optional payload pointer.
//
// Dispatch rules the game relies on:
// - listeners run in the order they were added;
// - a listener removed during a dispatch is skipped for the rest of it;
// - a listener added during a dispatch does not receive the current event;
// - adding, removing and dispatching from inside a listener are all safe.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct CustomEvent {
    std::string_view name;
    /// The poster's payload; valid only during the dispatch.
    void* userData = nullptr;
};

using ListenerId = std::uint64_t;
using CustomEventCallback = std::function<void(const CustomEvent&)>;

class EventDispatcher {
public:
    static EventDispatcher& getInstance();

    /// `owner` (usually a node) lets its cleanup remove every listener it added.
    ListenerId addCustomEventListener(std::string name, CustomEventCallback callback, const void* owner = nullptr);
    void removeEventListener(ListenerId id);
    /// Removes every listener of `name`, whoever added it.
    void removeCustomEventListeners(std::string_view name);
    void removeEventListenersForOwner(const void* owner);
    void removeAllEventListeners();

    void dispatchCustomEvent(std::string_view name, void* userData = nullptr);

    std::size_t listenerCount(std::string_view name) const;

    /// Sees every dispatched event name before its listeners run (test
    /// harnesses record what was posted). An empty function removes it.
    void setDispatchObserver(std::function<void(std::string_view name)> observer) {
        dispatchObserver_ = std::move(observer);
    }

private:
    struct Listener {
        ListenerId id;
        CustomEventCallback callback;
        const void* owner;
        bool removed = false;
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using ListenerList = std::vector<std::unique_ptr<Listener>>;

    EventDispatcher() = default;
    void markRemoved(Listener& listener);
    void compact();

    std::unordered_map<std::string, ListenerList, StringHash, std::equal_to<>> listeners_;
    // Listeners not yet removed, per owner: cleaning up a tree of nodes that
    // own none costs nothing per node.
    std::unordered_map<const void*, std::size_t> ownedCounts_;
    std::function<void(std::string_view)> dispatchObserver_;
    ListenerId nextId_ = 1;
    int dispatchDepth_ = 0;
    bool needsCompaction_ = false;
};

} // namespace engine
