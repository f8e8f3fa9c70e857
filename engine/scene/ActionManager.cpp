#include "engine/scene/ActionManager.h"

#include <algorithm>
#include <iterator>

namespace engine {

ActionManager::EntryIt* ActionManager::findEntry(const Action* action) {
    auto found = byAction_.find(action);
    return found == byAction_.end() ? nullptr : &found->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // Running an action again restarts it, wherever it ran before.
    removeAction(action);
    running_.push_back(Entry{RefPtr<Action>(action), target, RefPtr<Node>(target), paused});
    // List iterators survive insertions and splices, so both indexes can hold this one until
    // settle() erases the entry.
    const EntryIt entry = std::prev(running_.end());
    byTarget_[target].push_back(entry);
    // This may overwrite the record of an earlier run that still waits for settle(), which is why
    // settle() compares iterators before it erases from this index.
    byAction_[action] = entry;
    action->startWithTarget(target);
}

void ActionManager::markRemoved(EntryIt entry) {
    if (entry->removed) return;
    // Flagged before stop() runs, so a stop() that removes the same action again returns above and
    // the entry is stopped once.
    entry->removed = true;
    removed_.push_back(entry);
    // A counter rather than a flag, because stop() may remove other actions and nest these calls.
    ++stopping_;
    entry->action->stop();
    --stopping_;
}

void ActionManager::removeAction(Action* action) {
    if (EntryIt* entry = findEntry(action)) markRemoved(*entry);
    settle();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end()) return;
    // stop() may remove more of them; walk a copy.
    const std::vector<EntryIt> entries = found->second;
    for (const EntryIt& entry : entries)
        markRemoved(entry);
    settle();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end()) return;
    for (const EntryIt& entry : found->second) {
        if (!entry->removed && entry->action->getTag() == tag) {
            markRemoved(entry);
            // Only the first match goes. The loop must also end here because stop() may have added
            // an action to this node, which can reallocate the vector being walked.
            break;
        }
    }
    settle();
}

void ActionManager::removeAllActions() {
    // Collected before any stop() runs; actions that a stop() adds are not in this copy and stay.
    std::vector<EntryIt> entries;
    for (auto* list : {&running_, &resting_}) {
        for (auto entry = list->begin(); entry != list->end(); ++entry)
            entries.push_back(entry);
    }
    for (const EntryIt& entry : entries)
        markRemoved(entry);
    settle();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end()) return nullptr;
    for (const EntryIt& entry : found->second) {
        if (!entry->removed && entry->action->getTag() == tag) return entry->action.get();
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end()) return 0;
    return static_cast<std::size_t>(std::count_if(found->second.begin(), found->second.end(), [](const EntryIt& entry) {
        return !entry->removed && !entry->resting;
    }));
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    return static_cast<std::size_t>(std::count_if(running_.begin(), running_.end(),
                                                  [](const Entry& entry) { return !entry.removed && !entry.resting; }));
}

std::size_t ActionManager::getNumberOfRestingActions() const {
    // An entry that has just begun to rest stays in running_ until settle() parks it, so both
    // lists are searched.
    const auto resting = [](const Entry& entry) { return !entry.removed && entry.resting; };
    return static_cast<std::size_t>(std::count_if(resting_.begin(), resting_.end(), resting) +
                                    std::count_if(running_.begin(), running_.end(), resting));
}

void ActionManager::pauseTarget(const Node* target) {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end()) return;
    // Resting entries take the flag too, so an action woken on a paused node still waits for
    // resumeTarget().
    for (const EntryIt& entry : found->second)
        entry->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end()) return;
    for (const EntryIt& entry : found->second)
        entry->paused = false;
}

void ActionManager::rest(EntryIt entry) {
    entry->resting = true;
    toRest_.push_back(entry);
}

void ActionManager::wake(Action* action) {
    EntryIt* found = findEntry(action);
    if (!found) return;
    const EntryIt entry = *found;
    if (entry->removed || !entry->resting) return;
    entry->resting = false;
    // The node is alive: its destructor removes its resting actions.
    entry->keepTarget.reset(const_cast<Node*>(entry->target));
    // One that rested during this update is still in the frame loop; a parked one goes back to its end.
    if (entry->parked) {
        running_.splice(running_.end(), resting_, entry);
        entry->parked = false;
    }
}

void ActionManager::update(float deltaSeconds) {
    if (running_.empty()) return;
    updating_ = true;
    // Entries added or woken by callbacks join the end and wait for the next frame.
    const EntryIt last = std::prev(running_.end());
    // The exit test sits at the bottom so that the last entry is stepped too. If A and B run and
    // A's step adds C, the loop still ends after B.
    for (EntryIt entry = running_.begin();; ++entry) {
        if (!entry->removed && !entry->paused && !entry->resting) {
            // The entry's references keep the action and its node alive through the step.
            Action* action = entry->action.get();
            action->step(deltaSeconds);
            // The step may have removed its own action; stop() has then been called already.
            if (!entry->removed) {
                if (action->isDone()) {
                    markRemoved(entry);
                } else if (action->isResting()) {
                    rest(entry);
                }
            }
        }
        if (entry == last) break;
    }
    updating_ = false;
    settle();
}

void ActionManager::settle() {
    if (updating_ || stopping_ > 0) return;
    // Releasing an action or a node can run destructors that come back here:
    // every entry leaves the lists and the indexes first, and the references
    // are dropped afterwards.
    std::vector<RefPtr<Node>> released;
    std::vector<RefPtr<Action>> releasedActions;
    while (!toRest_.empty() || !removed_.empty()) {
        // Both lists keep their room: an animation that rests and wakes again, as a figure's blink,
        // allocates nothing.
        settling_.assign(toRest_.begin(), toRest_.end());
        toRest_.clear();
        for (const EntryIt& entry : settling_) {
            if (entry->removed || !entry->resting) continue;
            resting_.splice(resting_.end(), running_, entry);
            entry->parked = true;
            // A node someone else still holds is not destroyed by dropping this reference: it goes at once.
            if (entry->keepTarget && entry->keepTarget->getReferenceCount() == 1)
                released.push_back(std::move(entry->keepTarget));
            entry->keepTarget.reset();
        }
        settling_.clear();
        std::vector<EntryIt> removed = std::move(removed_);
        removed_.clear();
        for (const EntryIt& entry : removed) {
            auto owner = byTarget_.find(entry->target);
            if (owner != byTarget_.end()) {
                auto& entries = owner->second;
                entries.erase(std::find(entries.begin(), entries.end(), entry));
                if (entries.empty()) byTarget_.erase(owner);
            }
            auto indexed = byAction_.find(entry->action.get());
            if (indexed != byAction_.end() && indexed->second == entry) byAction_.erase(indexed);
            released.push_back(std::move(entry->keepTarget));
            releasedActions.push_back(std::move(entry->action));
            (entry->parked ? resting_ : running_).erase(entry);
        }
    }
}

} // namespace engine
