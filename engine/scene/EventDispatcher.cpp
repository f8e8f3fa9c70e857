/*
 * Delivers named events to their listeners at once, while allowing the lists to change from inside
 * callbacks. Removal has two stages: markRemoved() only flags a listener, and compact() takes the
 * flagged ones out when dispatchDepth_ is back at zero, so the positions an outer dispatch walks
 * by stay valid. ownedCounts_ tracks the unflagged listeners of each owner, which lets removal by
 * owner skip the search when there are none.
 */
#include "engine/scene/EventDispatcher.h"

#include <algorithm>
#include <iterator>

namespace engine {

EventDispatcher& EventDispatcher::getInstance() {
    static EventDispatcher dispatcher;
    return dispatcher;
}

ListenerId EventDispatcher::addCustomEventListener(std::string name, CustomEventCallback callback, const void* owner) {
    // Ids start at 1, which leaves 0 free to mean that no listener was added, as Node::listen()
    // does.
    const ListenerId id = nextId_++;
    listeners_[std::move(name)].push_back(std::make_unique<Listener>(Listener{id, std::move(callback), owner}));
    if (owner) ++ownedCounts_[owner];
    return id;
}

void EventDispatcher::markRemoved(Listener& listener) {
    // Returning early on a repeated removal keeps the owner's count from dropping twice for one
    // listener.
    if (listener.removed) return;
    listener.removed = true;
    needsCompaction_ = true;
    if (!listener.owner) return;
    auto owned = ownedCounts_.find(listener.owner);
    if (owned != ownedCounts_.end() && --owned->second == 0) ownedCounts_.erase(owned);
}

void EventDispatcher::removeEventListener(ListenerId id) {
    for (auto& [name, list] : listeners_) {
        for (auto& listener : list) {
            if (listener->id == id) markRemoved(*listener);
        }
    }
    compact();
}

void EventDispatcher::removeCustomEventListeners(std::string_view name) {
    auto found = listeners_.find(name);
    if (found == listeners_.end()) return;
    for (auto& listener : found->second)
        markRemoved(*listener);
    compact();
}

void EventDispatcher::removeEventListenersForOwner(const void* owner) {
    if (!owner || !ownedCounts_.contains(owner)) return;
    for (auto& [name, list] : listeners_) {
        for (auto& listener : list) {
            if (listener->owner == owner) markRemoved(*listener);
        }
    }
    compact();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& [name, list] : listeners_) {
        for (auto& listener : list)
            markRemoved(*listener);
    }
    compact();
}

void EventDispatcher::dispatchCustomEvent(std::string_view name, void* userData) {
    // The observer runs before the lookup, so it also sees events that have no listener.
    if (dispatchObserver_) dispatchObserver_(name);
    auto found = listeners_.find(name);
    if (found == listeners_.end()) return;
    // The list may grow while listeners run; only those present now are called.
    // Map nodes never move, and entries are only erased outside any dispatch.
    ListenerList& list = found->second;
    const std::size_t count = list.size();
    // The name views the map's own key, so it stays valid even if a callback frees the string the
    // caller passed in.
    const CustomEvent event{found->first, userData};
    ++dispatchDepth_;
    for (std::size_t index = 0; index < count; ++index) {
        // A callback may add listeners and make the vector reallocate, but that moves only the
        // unique_ptrs; the Listener itself stays where it is.
        Listener& listener = *list[index];
        if (!listener.removed) listener.callback(event);
    }
    // A dispatch nested in a callback goes from depth 2 back to 1, so its compact() does nothing
    // and the outermost dispatch does the erasing.
    --dispatchDepth_;
    compact();
}

void EventDispatcher::compact() {
    if (dispatchDepth_ > 0 || !needsCompaction_) return;
    // Cleared before the work, so that a removal triggered by destroying the listeners at the end
    // of this method can set it again and compact in a nested call.
    needsCompaction_ = false;
    // A callback may hold the last reference to a node whose destructor removes
    // its own listeners here; the removed listeners leave the lists first and
    // are destroyed afterwards, when no list is being edited.
    ListenerList removed;
    for (auto& [name, list] : listeners_) {
        // The stable variant is needed to keep the remaining listeners in the order they were
        // added.
        auto kept =
            std::stable_partition(list.begin(), list.end(), [](const auto& listener) { return !listener->removed; });
        removed.insert(removed.end(), std::make_move_iterator(kept), std::make_move_iterator(list.end()));
        list.erase(kept, list.end());
    }
}

std::size_t EventDispatcher::listenerCount(std::string_view name) const {
    auto found = listeners_.find(name);
    if (found == listeners_.end()) return 0;
    // Flagged listeners stay in the list until the dispatch is over, so the list's size could be
    // too high.
    return static_cast<std::size_t>(std::count_if(found->second.begin(), found->second.end(),
                                                  [](const auto& listener) { return !listener->removed; }));
}

} // namespace engine
