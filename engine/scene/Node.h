#pragma once
// The element of every screen: a named, reference-counted node with children.
//
// Space. Coordinates are design points (750 x 1334 screen), y pointing up,
// origin at the bottom-left. A node's local space has its origin at the
// bottom-left corner of its content rectangle (0, 0)-(width, height). Its
// `position` is where its anchor point (fractions of the content size, (0, 0)
// by default) sits in the parent's space. Rotation is in degrees, clockwise.
//
// Children. A node owns (retains) its children. They are kept in drawing
// order: by local z-order, then by the order they were added. A renderer
// walks the tree like this:
//
//     draw(node):
//         if (!node.isVisible()) return;           // hides the whole subtree
//         for child in node.getChildren() with child.getLocalZOrder() < 0: draw(child)
//         node.draw(context, node.getNodeToWorldTransform(), modulate)  // see DrawContext.h
//             (modulate: node.getDisplayedColor() with node.getDisplayedOpacity() as alpha;
//             nothing is drawn for the node itself when that alpha is 0)
//         for the remaining children: draw(child)
//     A node with isClippingEnabled() clips its children (not itself) to its
//     content rectangle.
//
// Opacity. Every node cascades its opacity by default (plain nodes too, not
// only widgets): a node's displayed opacity is its own times what its parent
// passes on, so fading a figure root fades its "body" and "head", fading a
// popup's panel fades its buttons and labels. A node that must keep its
// children at their own opacity turns it off (setCascadeOpacityEnabled(false)
// or "cascadeOpacity": false in a layout); its children then stand on their
// own, whatever the fades above. Colour cascades only where it is asked for
// (widgets do by default).
//
// Lifecycle. A node is "running" while it is in the running scene's tree.
// onEnter() runs when it joins a running tree (a node added to a running
// parent enters at once, and also gets onEnterTransitionDidFinish() when the
// parent already has its own); onExitTransitionDidStart() and onExit() when it
// leaves. Overrides must call the base version. While a node is not running,
// its timers and actions are paused.
//
// Cleanup (removeFromParent(), removeChild(child, true), or a scene that is
// replaced) stops the subtree's actions and timers and removes the custom
// event listeners each node added with itself as owner (listen()). Without
// cleanup they stay (timers and actions paused while the node is off the
// running scene), and running actions keep their node alive until they end.
// A node's destructor removes its owned listeners too, so a listener never
// calls into a freed node.
//
// Custom events. Screens listen through their own node:
//
//     listen(event_names::kMood, [this](const CustomEvent&) { refreshMood(); });
//
// The listener is owned by the node: it goes away with the node's cleanup or
// destruction, and the node is kept alive while its callback runs (a callback
// may remove its own screen). EventDispatcher::removeCustomEventListeners(name)
// still removes it along with every other listener of that name.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/AffineTransform.h"
#include "engine/scene/EventDispatcher.h"

namespace engine {

class Action;
class DrawContext;
class TouchTarget;

class Node : public Ref {
public:
    /// An empty node, autoreleased; null when it cannot be initialised.
    static Node* create();

    // --- identity ---------------------------------------------------------
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    /// The layout file name this node was loaded from ("node/ShareBtn.csb"),
    /// empty for nodes built in code. Timelines use it to find their root.
    const std::string& getLayoutName() const { return layoutName_; }
    void setLayoutName(std::string name) { layoutName_ = std::move(name); }
    /// What kind of node this is, for logs and renderers ("Node", "Sprite", "Text" ...).
    virtual std::string_view getTypeName() const { return "Node"; }

    // --- tree --------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, std::string name);
    /// Removes `child`; with `cleanup` its subtree's actions, timers and listeners stop.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(std::string_view name, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);

    Node* getParent() const { return parent_; }
    /// Children in drawing order (local z-order, then insertion order).
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    /// The first direct child with that name (in child order), or null.
    virtual Node* getChildByName(std::string_view name) const;
    /// Follows a '/'-separated path of child names ("Header/MoodNode/MoodLabel"); null if a step is missing.
    Node* findNode(std::string_view path) const;

    int getLocalZOrder() const { return localZOrder_; }
    void setLocalZOrder(int z);

    // --- geometry ------------------------------------------------------------
    Vec2 getPosition() const { return position_; }
    void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    /// Fractions of the content size; (0.5, 0.5) is the centre.
    Vec2 getAnchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Vec2 anchor);
    Size getContentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// The x scale; use getScaleX/getScaleY when they differ.
    float getScale() const { return scaleX_; }
    void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scale);
    void setScaleY(float scale);
    /// Degrees, clockwise.
    float getRotation() const { return rotation_; }
    void setRotation(float degrees);

    /// Local space -> parent space.
    AffineTransform getNodeToParentTransform() const;
    /// Local space -> world (screen design points).
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    /// The content rectangle in the parent's space (axis-aligned bounds).
    Rect getBoundingBox() const;

    // --- appearance ----------------------------------------------------------
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    /// 0 (transparent) .. 255 (opaque): this node's own value.
    std::uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    /// Own opacity times what the parent passes on (getOpacityForChildren()); see "Opacity" above.
    std::uint8_t getDisplayedOpacity() const;
    /// What this node passes on to its children: its displayed opacity when it cascades, else 255.
    virtual std::uint8_t getOpacityForChildren() const;
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
    /// Colour tint multiplied into what the node draws; white leaves it unchanged.
    Color3B getColor() const { return color_; }
    virtual void setColor(Color3B color) { color_ = color; }
    Color3B getDisplayedColor() const;
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeColorEnabled(bool enabled) { cascadeColor_ = enabled; }
    /// A plain fill of the content rectangle (layout panels, placeholders before art exists).
    bool hasFill() const { return hasFill_; }
    Color4B getFillColor() const { return fillColor_; }
    void setFillColor(Color4B color);
    void clearFill() { hasFill_ = false; }
    /// Corner radius of the fill in points; 0 is a plain rectangle.
    float getFillCornerRadius() const { return fillCornerRadius_; }
    void setFillCornerRadius(float radius) { fillCornerRadius_ = radius; }
    /// When set, children are clipped to this node's content rectangle (drawing and touches).
    bool isClippingEnabled() const { return clippingEnabled_; }
    void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }

    /// Draws this node alone (not its children) in its local space; see DrawContext.h.
    /// A plain node draws its fill; subclasses draw what they show and call this for the fill.
    virtual void draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const;

    // --- lifecycle -------------------------------------------------------------
    bool isRunning() const { return running_; }
    bool hasFinishedEnterTransition() const { return enterTransitionFinished_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    /// Holds the node's timers and actions (onExit does, for a node leaving the running
    /// tree) and lets them go on again (onEnter). Overrides call the base version.
    virtual void pause();
    virtual void resume();
    /// Stops actions, timers and owned custom-event listeners of the whole subtree.
    virtual void cleanup();

    // --- actions -----------------------------------------------------------------
    /// Starts `action` on this node (retained until it finishes or is stopped); returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- timers ------------------------------------------------------------------
    /// Calls `callback(elapsed seconds since its previous call)` every `interval`
    /// seconds (0 = every frame). A `key` already scheduled keeps its callback
    /// and only takes the new interval.
    void schedule(std::function<void(float)> callback, float interval, std::string key);
    /// Calls `callback` once after `delay` seconds.
    void scheduleOnce(std::function<void(float)> callback, float delay, std::string key);
    void unschedule(std::string_view key);
    void unscheduleAllCallbacks();
    bool isScheduled(std::string_view key) const;
    /// Calls update(dt) every frame under the key "update".
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float deltaSeconds);

    // --- custom events -----------------------------------------------------------
    /// Adds a custom-event listener owned by this node (see "Custom events" above).
    /// Takes the name as a view so the declared names (event_names::kMood) pass as they are.
    ListenerId listen(std::string_view eventName, CustomEventCallback callback);

    // --- touches -----------------------------------------------------------------
    /// The touch interface of widgets; null for plain nodes.
    virtual TouchTarget* asTouchTarget() { return nullptr; }

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

protected:
    Node();
    ~Node() override;
    virtual bool init() { return true; }
    /// Hook for subclasses whose drawing depends on the content size.
    virtual void onContentSizeChanged() {}
    /// Where addChild puts a child; scroll views redirect it to their inner container.
    virtual void addChildToTree(Node* child, int localZOrder);

    /// Factories' last step: runs init() and hands the new node to the
    /// autorelease pool, or frees it and returns null when init() fails.
    template <class T> static T* autoreleaseAfterInit(T* node) {
        if (!static_cast<Node*>(node)->init()) {
            node->release();
            return nullptr;
        }
        node->autorelease();
        return node;
    }

private:
    void detachChild(std::size_t index, bool cleanup);
    void sortIntoPlace(Node* child);

    std::string name_;
    std::string layoutName_;
    int tag_ = -1;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int localZOrder_ = 0;
    std::uint64_t orderOfArrival_ = 0;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;

    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = true;
    bool cascadeColor_ = false;
    bool hasFill_ = false;
    Color4B fillColor_;
    float fillCornerRadius_ = 0;
    bool clippingEnabled_ = false;

    bool running_ = false;
    bool enterTransitionFinished_ = false;
};

} // namespace engine
