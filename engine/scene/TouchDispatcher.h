#pragma once
// Routes touches to the widgets of the running scene.
//
// - Began: targets are hit-tested in reverse drawing order (topmost first).
//   Every target that claims the touch (TouchTarget::claimsTouchAt) gets
//   Began; the first claimer that swallows ends the search.
// - Moved: only the claimers get it.
// - Ended: each claimer gets Ended when the point is inside it, Canceled
//   otherwise (a touch released outside the widget it began on is cancelled).
// - Canceled (injected, or a scene transition starting): claimers get Canceled.
// - No touch is delivered while a scene transition runs.
// Claimers are retained until their touch ends; a claimer that has left the
// running scene in the meantime gets nothing more.
// The desktop maps the mouse to these entry points; tests call them.

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Touch.h"

namespace engine {

class TouchDispatcher {
public:
    static TouchDispatcher& getInstance();

    /// World design points. Returns whether anything claimed the touch.
    bool touchBegan(Vec2 location, int id = 0);
    void touchMoved(Vec2 location, int id = 0);
    void touchEnded(Vec2 location, int id = 0);
    void touchCanceled(int id = 0);
    /// Cancels every active touch (the Director calls it when a transition starts).
    void cancelAllTouches();
    /// A whole tap: began then ended at the same point.
    bool tap(Vec2 location, int id = 0);

    bool hasActiveTouches() const { return !active_.empty(); }

    /// What a touch beginning at `location` would reach below `root`: the claiming
    /// targets, topmost first, up to the first that swallows (the mouse wheel asks too).
    void findClaimers(Node& root, Vec2 location, std::vector<Node*>& claimers);

private:
    struct ActiveTouch {
        Touch touch;
        std::vector<RefPtr<Node>> claimers;
    };

    TouchDispatcher() = default;
    ActiveTouch* find(int id);
    void finish(int id, Vec2 location, bool canceled);
    void collectTargets(Node& node, std::vector<Node*>& targets) const;

    std::vector<ActiveTouch> active_;
    std::vector<Node*> hitList_;
    std::vector<Node*> claimerList_;
};

} // namespace engine
