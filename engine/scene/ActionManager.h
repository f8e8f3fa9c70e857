#pragma once
// Steps every running action once per frame (the Director owns one).
// Actions and their nodes are retained while they run, so a call action that
// removes its own node, or stops every action, is safe. Actions added during
// a step start stepping on the next frame. A resting action (Action.h) is not
// stepped and not counted, keeps its node's address only (the node's
// destructor removes it), and joins the end of the frame loop again when it
// is woken.
// Cost: actions are indexed by node, so what a node does with its own
// actions (enter, exit, cleanup, run, stop, look up) costs in proportion to
// that node's actions, and a frame steps only the actions not resting.

#include <cstddef>
#include <list>
#include <unordered_map>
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
    /// Running or resting.
    Action* getActionByTag(int tag, const Node* target) const;
    /// Actions stepped each frame (resting ones are not counted).
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;
    /// Actions kept resting with their nodes.
    std::size_t getNumberOfRestingActions() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    /// Puts a resting action back at the end of the frame loop; nothing for any other action.
    void wake(Action* action);

    void update(float deltaSeconds);

private:
    struct Entry {
        RefPtr<Action> action;
        const Node* target;
        // Null while resting: a resting action does not keep its node alive.
        RefPtr<Node> keepTarget;
        bool paused;
        bool removed = false;
        bool resting = false;
        // Lives in resting_ (else in running_).
        bool parked = false;
    };
    using EntryList = std::list<Entry>;
    using EntryIt = EntryList::iterator;

    EntryIt* findEntry(const Action* action);
    void markRemoved(EntryIt entry);
    void rest(EntryIt entry);
    /// Outside update and stop() only: erases removed entries and moves new resting ones out of the loop.
    void settle();

    // The frame loop in order of arrival, and the resting actions. An entry
    // moves between the two by splicing, so iterators stay valid.
    EntryList running_;
    EntryList resting_;
    std::unordered_map<const Node*, std::vector<EntryIt>> byTarget_;
    std::unordered_map<const Action*, EntryIt> byAction_;
    std::vector<EntryIt> removed_;
    std::vector<EntryIt> toRest_;
    // toRest_ as settle() goes through it.
    std::vector<EntryIt> settling_;
    bool updating_ = false;
    // Inside Action::stop(), which may come back here: lists stay as they are until it returns.
    int stopping_ = 0;
};

} // namespace engine
