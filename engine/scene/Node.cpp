/*
 * Keeps a tree of nodes and, for each node, its placement, its displayed colour and opacity, and
 * its running state. A parent holds one reference to each child and keeps its list sorted by z
 * order, then by arrival. Enter, exit and cleanup calls go from a node down to its children.
 * Actions, timers and event listeners live in the Director's managers and the EventDispatcher,
 * filed under the node's address; actions and timers are paused and resumed as the node exits and
 * enters, and cleanup or the destructor drops all three.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawContext.h"
#include "engine/scene/EventDispatcher.h"

namespace engine {

namespace {

// One counter for all parents, so a child that is removed and added again gets a higher number and
// goes behind its equals in z order.
std::uint64_t nextOrderOfArrival = 1;

// Callbacks may add or remove siblings; walk a retained copy of the list.
template <class Function> void forEachChildSafely(const std::vector<Node*>& children, Function function) {
    if (children.empty()) return;
    std::vector<RefPtr<Node>> snapshot;
    snapshot.reserve(children.size());
    for (Node* child : children)
        snapshot.emplace_back(child);
    for (const RefPtr<Node>& child : snapshot)
        function(*child);
}

} // namespace

Node::Node() = default;

Node::~Node() {
    // Drops the reference taken in addChildToTree. parent_ is cleared first because a child held
    // elsewhere outlives this node and must not point back to it.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    Director& director = Director::getInstance();
    // Timers can hold a bare pointer to this node (scheduleUpdate captures one), so they must be
    // gone before the memory is.
    director.getScheduler().unscheduleAllForTarget(this);
    // Only resting actions are left: running ones keep their node alive.
    director.getActionManager().removeAllActionsFromTarget(this);
    EventDispatcher::getInstance().removeEventListenersForOwner(this);
}

Node* Node::create() { return autoreleaseAfterInit(new Node()); }

// --- tree -------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) { addChildToTree(child, localZOrder); }

void Node::addChild(Node* child, int localZOrder, std::string name) {
    // Named before it is added, so the child's onEnter already sees the new name.
    if (child) child->setName(std::move(name));
    addChildToTree(child, localZOrder);
}

void Node::addChildToTree(Node* child, int localZOrder) {
    if (!child) {
        logError("Node '" + name_ + "': addChild with a null child ignored");
        return;
    }
    if (child->parent_ || child == this) {
        logError("Node '" + name_ + "': child '" + child->name_ + "' already has a parent; addChild ignored");
        return;
    }
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    // Both sort keys must be set before sortIntoPlace compares them.
    child->orderOfArrival_ = nextOrderOfArrival++;
    sortIntoPlace(child);
    // A child joining a running parent catches up on the calls it missed. If the parent's
    // transition is still going on, only onEnter runs here, and the parent's own
    // onEnterTransitionDidFinish reaches the child later.
    if (running_) {
        child->onEnter();
        if (enterTransitionFinished_) child->onEnterTransitionDidFinish();
    }
}

// Binary search, so the list must already be sorted and must not contain the child. With z orders
// 0, 0, 1 in the list, a new child with z 0 goes to index 2, behind its equals and before the 1.
void Node::sortIntoPlace(Node* child) {
    auto position = std::upper_bound(children_.begin(), children_.end(), child, [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    children_.insert(position, child);
}

void Node::removeChild(Node* child, bool cleanup) {
    auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) return;
    detachChild(static_cast<std::size_t>(found - children_.begin()), cleanup);
}

// The child is still in the list and still has its parent while its exit and cleanup callbacks
// run; only then is it unlinked. The local reference keeps it alive until this method returns.
void Node::detachChild(std::size_t index, bool cleanup) {
    RefPtr<Node> child(children_[index]);
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The callbacks above may have changed the list; find the child again.
    auto found = std::find(children_.begin(), children_.end(), child.get());
    // A callback has already detached the child and released the list's reference; going on would
    // release it twice.
    if (found == children_.end()) return;
    children_.erase(found);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByName(std::string_view name, bool cleanup) {
    if (Node* child = getChildByName(name)) child->removeFromParent(cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Reads the list afresh on each pass, so children added by exit or cleanup callbacks are
    // removed too.
    while (!children_.empty())
        detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    // This may drop the last reference to the node, so nothing here may touch a member afterwards.
    if (parent_) parent_->removeChild(this, cleanup);
}

// Looks at direct children only. With duplicate names the first in sorted order wins, that is the
// lowest z order, then the earliest arrival.
Node* Node::getChildByName(std::string_view name) const {
    for (Node* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

// Walks one name per level, relative to this node. Empty parts are skipped, so "a//b" and "/a/b"
// find the same node as "a/b", and an empty path returns this node. A missing name makes node null
// and ends the loop.
Node* Node::findNode(std::string_view path) const {
    const Node* node = this;
    std::size_t start = 0;
    while (node && start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) node = node->getChildByName(path.substr(start, end - start));
        start = end + 1;
    }
    return const_cast<Node*>(node);
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    // Without a parent the value is just stored; addChild without a z order uses it later.
    if (!parent_) return;
    auto& siblings = parent_->children_;
    // Taken out before the search, which needs a sorted list. The arrival number is kept, so a
    // node moved from z 0 to 1 and back returns to its old place among its equals.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_->sortIntoPlace(this);
}

// --- geometry ---------------------------------------------------------------

void Node::setPosition(Vec2 position) { position_ = position; }
void Node::setAnchorPoint(Vec2 anchor) { anchorPoint_ = anchor; }

void Node::setContentSize(Size size) {
    // The hook runs only on a real change, so setting the same size again costs nothing.
    if (size == contentSize_) return;
    contentSize_ = size;
    onContentSizeChanged();
}

void Node::setScale(float scale) { setScale(scale, scale); }
void Node::setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
}
void Node::setScaleX(float scale) { scaleX_ = scale; }
void Node::setScaleY(float scale) { scaleY_ = scale; }
void Node::setRotation(float degrees) { rotation_ = degrees; }

AffineTransform Node::getNodeToParentTransform() const {
    // Clockwise rotation in a y-up space.
    const float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    const float cosine = rotation_ == 0 ? 1.0f : std::cos(radians);
    const float sine = rotation_ == 0 ? 0.0f : std::sin(radians);
    // At 90 degrees and scale 1 this gives a = 0, b = -1, c = 1, d = 0, so the point (1, 0) maps
    // to (0, -1), a clockwise turn.
    AffineTransform transform{cosine * scaleX_, -sine * scaleX_, sine * scaleY_, cosine * scaleY_, 0, 0};
    const Vec2 anchor{anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    // Chosen so that the anchor point lands exactly on position_. For size 100 x 50, anchor (0.5,
    // 0.5), scale 2 and position (200, 100), the anchor is (50, 25) and the offset is (100, 50);
    // the centre then maps to 2 * 50 + 100 = 200 and 2 * 25 + 50 = 100.
    transform.tx = position_.x - (transform.a * anchor.x + transform.c * anchor.y);
    transform.ty = position_.y - (transform.b * anchor.x + transform.d * anchor.y);
    return transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform transform = getNodeToParentTransform();
    for (const Node* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
        // Each ancestor's transform is applied after what has been gathered so far, so the order
        // is node first, root last.
        transform = ancestor->getNodeToParentTransform().concat(transform);
    }
    return transform;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Rect Node::getBoundingBox() const { return getNodeToParentTransform().applyToRect(Rect{{0, 0}, contentSize_}); }

// --- appearance -------------------------------------------------------------

std::uint8_t Node::getDisplayedOpacity() const {
    if (!parent_) return opacity_;
    // Worked out on each call by climbing the parents, up to the first one that does not cascade,
    // which counts as 255. The division rounds down: 128 under a parent showing 128 gives 16384 /
    // 255 = 64.
    return static_cast<std::uint8_t>(opacity_ * parent_->getOpacityForChildren() / 255);
}

std::uint8_t Node::getOpacityForChildren() const { return cascadeOpacity_ ? getDisplayedOpacity() : 255; }

Color3B Node::getDisplayedColor() const {
    if (!parent_ || !parent_->cascadeColor_) return color_;
    const Color3B parent = parent_->getDisplayedColor();
    return {static_cast<std::uint8_t>(color_.r * parent.r / 255), static_cast<std::uint8_t>(color_.g * parent.g / 255),
            static_cast<std::uint8_t>(color_.b * parent.b / 255)};
}

void Node::setFillColor(Color4B color) {
    fillColor_ = color;
    hasFill_ = true;
}

void Node::draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const {
    if (!hasFill_) return;
    const Rect local{{0, 0}, contentSize_};
    const Color4B fill = multiplyColors(fillColor_, modulate);
    if (fillCornerRadius_ > 0) {
        context.fillRoundedRect(world, local, fillCornerRadius_, fill);
    } else {
        context.fillRect(world, local, fill);
    }
}

// --- lifecycle --------------------------------------------------------------

void Node::pause() {
    Director& director = Director::getInstance();
    director.getScheduler().pauseTarget(this);
    director.getActionManager().pauseTarget(this);
}

void Node::resume() {
    Director& director = Director::getInstance();
    director.getScheduler().resumeTarget(this);
    director.getActionManager().resumeTarget(this);
}

void Node::onEnter() {
    if (running_) return;
    // Set before any child is entered: a child added by a callback is then entered by
    // addChildToTree, and the snapshot being walked does not contain it.
    running_ = true;
    enterTransitionFinished_ = false;
    resume();
    forEachChildSafely(children_, [this](Node& child) {
        // Skips a child that an earlier sibling's callback has taken away.
        if (child.parent_ == this) child.onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    enterTransitionFinished_ = true;
    forEachChildSafely(children_, [this](Node& child) {
        if (child.parent_ == this && child.running_) child.onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachChildSafely(children_, [this](Node& child) {
        if (child.parent_ == this) child.onExitTransitionDidStart();
    });
}

void Node::onExit() {
    if (!running_) return;
    // Cleared before the children exit, so an action run on this node from their callbacks is
    // added paused.
    running_ = false;
    enterTransitionFinished_ = false;
    // Exiting only pauses actions and timers, so a node removed without cleanup can enter again
    // and carry on.
    pause();
    forEachChildSafely(children_, [this](Node& child) {
        if (child.parent_ == this) child.onExit();
    });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    EventDispatcher::getInstance().removeEventListenersForOwner(this);
    forEachChildSafely(children_, [](Node& child) { child.cleanup(); });
}

// --- actions ----------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node that is not running the action is added paused, and onEnter resumes it.
    Director::getInstance().getActionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Director::getInstance().getActionManager().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Director::getInstance().getActionManager().removeAction(action); }
void Node::stopActionByTag(int tag) { Director::getInstance().getActionManager().removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance().getActionManager().getActionByTag(tag, this);
}
std::size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance().getActionManager().getNumberOfRunningActionsInTarget(this);
}

// --- custom events ----------------------------------------------------------

ListenerId Node::listen(std::string_view eventName, CustomEventCallback callback) {
    // Listener ids start at 1, so 0 stands for no listener.
    if (!callback) return 0;
    return EventDispatcher::getInstance().addCustomEventListener(
        std::string(eventName),
        [this, callback = std::move(callback)](const CustomEvent& event) {
            // The callback may remove this node; the reference keeps the node alive until the
            // callback returns.
            RefPtr<Node> keepAlive(this);
            callback(event);
        },
        this);
}

// --- timers -----------------------------------------------------------------

void Node::schedule(std::function<void(float)> callback, float interval, std::string key) {
    Director::getInstance().getScheduler().schedule(std::move(callback), this, interval, std::move(key), !running_);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, std::string key) {
    Director::getInstance().getScheduler().schedule(std::move(callback), this, 0, std::move(key), !running_, 0, delay);
}

void Node::unschedule(std::string_view key) { Director::getInstance().getScheduler().unschedule(key, this); }
void Node::unscheduleAllCallbacks() { Director::getInstance().getScheduler().unscheduleAllForTarget(this); }
bool Node::isScheduled(std::string_view key) const {
    return Director::getInstance().getScheduler().isScheduled(key, this);
}

void Node::scheduleUpdate() {
    // Shares the key space of schedule(), so the key "update" on this node refers to this timer.
    schedule([this](float deltaSeconds) { update(deltaSeconds); }, 0, "update");
}
void Node::unscheduleUpdate() { unschedule("update"); }
void Node::update(float) {}

} // namespace engine
