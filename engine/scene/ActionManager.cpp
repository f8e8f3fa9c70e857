#include "engine/scene/ActionManager.h"

#include <algorithm>
#include <iterator>

namespace engine {

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // Running an action again restarts it, wherever it ran before.
    removeAction(action);
    entries_.push_back(Entry{RefPtr<Action>(action), RefPtr<Node>(target), paused, false});
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Entry& entry) {
    if (entry.removed) return;
    entry.removed = true;
    needsCompaction_ = true;
    entry.action->stop();
}

void ActionManager::removeAction(Action* action) {
    for (Entry& entry : entries_) {
        if (entry.action.get() == action) markRemoved(entry);
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    for (Entry& entry : entries_) {
        if (entry.target.get() == target) markRemoved(entry);
    }
    compact();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    for (Entry& entry : entries_) {
        if (!entry.removed && entry.target.get() == target && entry.action->getTag() == tag) {
            markRemoved(entry);
            break;
        }
    }
    compact();
}

void ActionManager::removeAllActions() {
    for (Entry& entry : entries_)
        markRemoved(entry);
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& entry : entries_) {
        if (!entry.removed && entry.target.get() == target && entry.action->getTag() == tag) return entry.action.get();
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [target](const Entry& entry) {
        return !entry.removed && entry.target.get() == target;
    }));
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& entry) { return !entry.removed; }));
}

void ActionManager::pauseTarget(const Node* target) {
    for (Entry& entry : entries_) {
        if (entry.target.get() == target) entry.paused = true;
    }
}

void ActionManager::resumeTarget(const Node* target) {
    for (Entry& entry : entries_) {
        if (entry.target.get() == target) entry.paused = false;
    }
}

void ActionManager::update(float deltaSeconds) {
    updating_ = true;
    // Entries added by callbacks wait for the next frame. The vector may grow
    // while an action runs, so entries are reached by index, and the action
    // is kept alive by a local reference for the duration of its step.
    const std::size_t count = entries_.size();
    for (std::size_t index = 0; index < count; ++index) {
        if (entries_[index].removed || entries_[index].paused) continue;
        Action* action = entries_[index].action.get();
        action->step(deltaSeconds);
        Entry& entry = entries_[index];
        if (!entry.removed && action->isDone()) markRemoved(entry);
    }
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    if (updating_ || !needsCompaction_) return;
    needsCompaction_ = false;
    // Releasing an action or node can run destructors that touch this manager,
    // so the removed entries leave the list before they are released.
    auto kept =
        std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& entry) { return !entry.removed; });
    std::vector<Entry> removed(std::make_move_iterator(kept), std::make_move_iterator(entries_.end()));
    entries_.erase(kept, entries_.end());
}

} // namespace engine
