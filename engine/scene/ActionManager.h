#pragma once
// Steps every running action once per frame (the Director owns one).
// Actions and their nodes are retained while they run, so a call action that
// removes its own node, or stops every action, is safe. Actions added during
// a step start stepping on the next frame.

#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine {

class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float deltaSeconds);

private:
    struct Entry {
        RefPtr<Action> action;
        RefPtr<Node> target;
        bool paused;
        bool removed;
    };

    void markRemoved(Entry& entry);
    void compact();

    std::vector<Entry> entries_;
    bool updating_ = false;
    bool needsCompaction_ = false;
};

} // namespace engine
