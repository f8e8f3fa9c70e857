#pragma once
// The actions the game runs on nodes. Every factory returns an autoreleased
// action, or null when an argument that must not be null is null.
// Durations are in seconds of frame time.
//
// These small classes share one header because each is a few lines of state
// around FiniteTimeAction; together they read as one vocabulary.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Action.h"

namespace engine {

/// Waits.
class Delay : public FiniteTimeAction {
public:
    static Delay* create(float duration);

private:
    using FiniteTimeAction::FiniteTimeAction;
};

/// Runs a function once, taking no time.
class CallFunction : public FiniteTimeAction {
public:
    static CallFunction* create(std::function<void()> function);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    explicit CallFunction(std::function<void()> function) : FiniteTimeAction(0), function_(std::move(function)) {}
    std::function<void()> function_;
    bool called_ = false;
};

/// Removes its node from the parent (with cleanup), taking no time.
class RemoveSelf : public FiniteTimeAction {
public:
    static RemoveSelf* create();
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    RemoveSelf() : FiniteTimeAction(0) {}
    bool removed_ = false;
};

/// Base of Sequence and Spawn: the actions they own (null entries skipped).
/// Eased progress runs the group forward to that point in time.
class ActionGroup : public FiniteTimeAction {
public:
    void update(float progress) override;

protected:
    enum class Timing { OneAfterAnother, Together };
    ActionGroup(std::initializer_list<FiniteTimeAction*> actions, Timing timing);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // Set by stop(), so a call that stops its own node's actions ends the group there.
    bool stopped_ = false;
};

/// Runs actions one after another; time left over by one goes to the next.
class Sequence : public ActionGroup {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float deltaSeconds) override;

private:
    using ActionGroup::ActionGroup;
    std::size_t current_ = 0;
};

/// Runs actions together; done when the longest is done.
class Spawn : public ActionGroup {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float deltaSeconds) override;

private:
    using ActionGroup::ActionGroup;
};

/// Moves the node's position to `target`.
class MoveTo : public FiniteTimeAction {
public:
    static MoveTo* create(float duration, Vec2 target);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    MoveTo(float duration, Vec2 target) : FiniteTimeAction(duration), end_(target) {}
    Vec2 start_;
    Vec2 end_;
};

/// Moves the node's position by `delta`.
class MoveBy : public FiniteTimeAction {
public:
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    MoveBy(float duration, Vec2 delta) : FiniteTimeAction(duration), delta_(delta) {}
    Vec2 start_;
    Vec2 delta_;
};

/// Scales the node to `scaleX` x `scaleY`.
class ScaleTo : public FiniteTimeAction {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    ScaleTo(float duration, float scaleX, float scaleY)
        : FiniteTimeAction(duration), endScaleX_(scaleX), endScaleY_(scaleY) {}
    float startScaleX_ = 1, startScaleY_ = 1;
    float endScaleX_, endScaleY_;
};

/// Changes the node's own opacity to `opacity`; FadeIn goes to 255, FadeOut to 0.
class FadeTo : public FiniteTimeAction {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    FadeTo(float duration, std::uint8_t opacity) : FiniteTimeAction(duration), end_(opacity) {}

private:
    std::uint8_t start_ = 255;
    std::uint8_t end_;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

/// Runs `inner` with its progress eased in: progress^rate (rate 3 starts slowly and ends fast).
class EaseIn : public FiniteTimeAction {
public:
    static EaseIn* create(FiniteTimeAction* inner, float rate);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;

private:
    EaseIn(FiniteTimeAction* inner, float rate);
    RefPtr<FiniteTimeAction> inner_;
    float rate_;
};

/// Restarts `inner` every time it finishes, until stopped.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float deltaSeconds) override;
    bool isDone() const override { return false; }

private:
    explicit RepeatForever(FiniteTimeAction* inner) : inner_(inner) {}
    RefPtr<FiniteTimeAction> inner_;
    bool stopped_ = false;
};

} // namespace engine
