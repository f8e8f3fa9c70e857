#pragma once
// Actions change a node over frame time (move, fade, scale ...) or run a call.
//
// An action runs on one node at a time: Node::runAction() starts it and the
// ActionManager steps it every frame until it is done or stopped. Actions
// pause while their node is off the running scene. An action object may be
// run again after it has finished or been stopped; it restarts from the
// beginning.
//
// Resting. An action that is finished for now but that its holder may start
// again without running it anew (a timeline that has played a one-shot
// animation to its end) rests: isResting() turns true after a step, and the
// manager stops stepping it, stops counting it as running and stops keeping
// its node alive, but keeps the action with its node until the node is
// cleaned up or destroyed. The action calls ActionManager::wake() to be
// stepped again.

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    /// Binds the action to `target` and resets it to its beginning.
    virtual void startWithTarget(Node* target);
    /// Called once when the action finishes or is stopped.
    virtual void stop();
    /// Advances by `deltaSeconds` of frame time.
    virtual void step(float deltaSeconds) = 0;
    virtual bool isDone() const = 0;
    /// See "Resting" above; false for actions that simply end.
    virtual bool isResting() const { return false; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

private:
    Node* target_ = nullptr;
    int tag_ = -1;
};

/// An action with a duration in seconds (0 for instant actions such as calls).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    float getElapsed() const { return elapsed_; }

    void startWithTarget(Node* target) override;
    void step(float deltaSeconds) override { advance(deltaSeconds); }
    bool isDone() const override { return done_; }

    /// Advances by `deltaSeconds` and returns the part of it left over after
    /// the action finished (0 while it still runs). Sequences pass that on.
    virtual float advance(float deltaSeconds);
    /// Applies the state at `progress` (0 = start, 1 = end). Tweens override it.
    virtual void update(float progress);

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
    void setElapsed(float elapsed) { elapsed_ = elapsed; }
    void setDone(bool done) { done_ = done; }

private:
    float duration_;
    float elapsed_ = 0;
    bool done_ = false;
};

} // namespace engine
