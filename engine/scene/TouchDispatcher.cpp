/*
 * Turns screen points into Began, Moved, Ended and Canceled events for nodes of the running scene.
 * touchBegan picks the claimers once and stores them with the touch in active_ under its id; later
 * phases look the touch up by id and go to those same claimers without a new hit test. Ended and
 * cancelled touches both pass through finish(), which takes the entry out of active_ before
 * calling out. Handlers may re-enter the dispatcher, so delivery loops run over copies or
 * moved-out entries, not over elements of active_.
 */
#include "engine/scene/TouchDispatcher.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "engine/scene/TouchTarget.h"

namespace engine {

TouchDispatcher& TouchDispatcher::getInstance() {
    static TouchDispatcher dispatcher;
    return dispatcher;
}

TouchDispatcher::ActiveTouch* TouchDispatcher::find(int id) {
    auto found = std::find_if(active_.begin(), active_.end(), [id](const ActiveTouch& a) { return a.touch.id == id; });
    return found == active_.end() ? nullptr : &*found;
}

// Appends targets in drawing order: children with negative z, the node itself, then the other
// children. With child z orders -1, 0 and 2 the node comes second. The first loop stops at the
// first child that is not negative, so it relies on the children being sorted by z. An invisible
// node leaves out its whole subtree.
void TouchDispatcher::collectTargets(Node& node, std::vector<Node*>& targets) const {
    if (!node.isVisible()) return;
    const auto& children = node.getChildren();
    std::size_t index = 0;
    for (; index < children.size() && children[index]->getLocalZOrder() < 0; ++index) {
        collectTargets(*children[index], targets);
    }
    if (node.asTouchTarget()) targets.push_back(&node);
    for (; index < children.size(); ++index)
        collectTargets(*children[index], targets);
}

void TouchDispatcher::findClaimers(Node& root, Vec2 location, std::vector<Node*>& claimers) {
    claimers.clear();
    hitList_.clear();
    collectTargets(root, hitList_);
    // Topmost first: the reverse of drawing order.
    for (auto node = hitList_.rbegin(); node != hitList_.rend(); ++node) {
        TouchTarget* target = (*node)->asTouchTarget();
        if (!target->claimsTouchAt(location)) continue;
        claimers.push_back(*node);
        if (target->isSwallowingTouches()) break;
    }
    // Emptied on the way out so that no unretained node pointers stay behind between calls.
    hitList_.clear();
}

bool TouchDispatcher::touchBegan(Vec2 location, int id) {
    Director& director = Director::getInstance();
    Scene* scene = director.getRunningScene();
    if (!scene || director.isInTransition()) return false;
    // An id that begins again while still active has its old touch cancelled first, so the old
    // claimers get their Canceled and the id is not stored twice.
    if (find(id)) touchCanceled(id);

    ActiveTouch active{Touch{id, location, location, location}, {}};
    findClaimers(*scene, location, claimerList_);
    for (Node* claimer : claimerList_)
        active.claimers.emplace_back(claimer);
    claimerList_.clear();
    if (active.claimers.empty()) return false;

    // A handler can begin or end touches, which may move or erase the entry in active_. The copies
    // stay valid, and their RefPtrs keep the claimers alive until the loop is done.
    const Touch touch = active.touch;
    std::vector<RefPtr<Node>> claimers = active.claimers;
    active_.push_back(std::move(active));
    for (const RefPtr<Node>& claimer : claimers) {
        // Checked for each claimer in turn, because an earlier claimer's handler may have taken
        // this one off the scene.
        if (claimer->isRunning()) claimer->asTouchTarget()->onTouchEvent(TouchEventType::Began, touch);
    }
    return true;
}

void TouchDispatcher::touchMoved(Vec2 location, int id) {
    ActiveTouch* active = find(id);
    if (!active) return;
    if (Director::getInstance().isInTransition()) return;
    active->touch.previousLocation = active->touch.location;
    active->touch.location = location;
    const Touch touch = active->touch;
    std::vector<RefPtr<Node>> claimers = active->claimers;
    for (const RefPtr<Node>& claimer : claimers) {
        if (claimer->isRunning()) claimer->asTouchTarget()->onTouchEvent(TouchEventType::Moved, touch);
    }
}

void TouchDispatcher::finish(int id, Vec2 location, bool canceled) {
    auto found = std::find_if(active_.begin(), active_.end(), [id](const ActiveTouch& a) { return a.touch.id == id; });
    if (found == active_.end()) return;
    // Removed before any handler runs: a nested end or cancel for this id finds nothing, so the
    // touch is not finished twice.
    ActiveTouch active = std::move(*found);
    active_.erase(found);
    active.touch.previousLocation = active.touch.location;
    // A cancelled touch keeps its last known location.
    if (!canceled) active.touch.location = location;
    for (const RefPtr<Node>& claimer : active.claimers) {
        if (!claimer->isRunning()) continue;
        TouchTarget* target = claimer->asTouchTarget();
        const bool inside = !canceled && target->containsWorldPoint(active.touch.location);
        target->onTouchEvent(inside ? TouchEventType::Ended : TouchEventType::Canceled, active.touch);
    }
}

void TouchDispatcher::touchEnded(Vec2 location, int id) {
    // A touch that ends while a transition runs is cancelled (nothing is delivered during one).
    finish(id, location, Director::getInstance().isInTransition());
}

void TouchDispatcher::touchCanceled(int id) {
    ActiveTouch* active = find(id);
    if (active) finish(id, active->touch.location, true);
}

void TouchDispatcher::cancelAllTouches() {
    // Starts from the front again each time, since touchCanceled erases the entry and handlers may
    // change the vector.
    while (!active_.empty())
        touchCanceled(active_.front().touch.id);
}

bool TouchDispatcher::tap(Vec2 location, int id) {
    const bool claimed = touchBegan(location, id);
    touchEnded(location, id);
    return claimed;
}

} // namespace engine
