/*
 * Queues scene changes and applies them inside the frame step, next to timers, actions and
 * transitions. Requests append to pending_; step() takes the queue and hands each entry to
 * apply(), which edits stack_ and calls show() to switch running_. stack_ holds the scenes
 * themselves, while running_ may hold a transition around the top one until finishTransition()
 * puts the incoming scene there. Scenes dropped from under the top wait in
 * discardedAfterTransition_ while a transition runs.
 */
#include "engine/scene/Director.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/scene/TransitionFade.h"

namespace engine {

Director& Director::getInstance() {
    static Director director;
    return director;
}

// --- scene requests -----------------------------------------------------------

void Director::request(ChangeKind kind, Scene* scene, TransitionWrapper wrap) {
    // Pop and PopToRoot carry no scene, because apply() takes the one to show from stack_.
    const bool needsScene =
        kind == ChangeKind::Run || kind == ChangeKind::Replace || kind == ChangeKind::Push || kind == ChangeKind::Reset;
    if (needsScene && !scene) {
        logError("Director: scene change without a scene ignored");
        return;
    }
    // The RefPtr keeps an autoreleased scene alive until a later step() applies the change.
    pending_.push_back(Change{kind, RefPtr<Scene>(scene), std::move(wrap)});
}

void Director::runWithScene(Scene* scene) { request(ChangeKind::Run, scene); }
void Director::replaceScene(Scene* scene) { request(ChangeKind::Replace, scene); }
void Director::pushScene(Scene* scene) { request(ChangeKind::Push, scene); }
void Director::popScene() { request(ChangeKind::Pop, nullptr); }
void Director::popScene(const TransitionWrapper& wrap) { request(ChangeKind::Pop, nullptr, wrap); }
void Director::popToRootScene() { request(ChangeKind::PopToRoot, nullptr); }
void Director::popToRootScene(const TransitionWrapper& wrap) { request(ChangeKind::PopToRoot, nullptr, wrap); }
void Director::resetToScene(Scene* scene) { request(ChangeKind::Reset, scene); }

TransitionFade* Director::getTransition() const {
    // The cast relies on isTransition() being true for nothing but a TransitionFade.
    return running_ && running_->isTransition() ? static_cast<TransitionFade*>(running_.get()) : nullptr;
}

Scene* Director::getRunningScene() const {
    if (TransitionFade* transition = getTransition()) return transition->getIncomingScene();
    return running_.get();
}

bool Director::isInTransition() const { return getTransition() != nullptr; }

Scene* Director::realScene(Scene* scene) {
    if (scene && scene->isTransition()) return static_cast<TransitionFade*>(scene)->getIncomingScene();
    return scene;
}

// --- applying changes ---------------------------------------------------------

Scene* Director::wrapped(Scene* shown, const TransitionWrapper& wrap) {
    Scene* transition = wrap ? wrap(shown) : shown;
    // A wrapper that gives nothing, or a transition to another scene, falls back to showing the scene at once.
    return transition && realScene(transition) == shown ? transition : shown;
}

void Director::apply(const Change& change) {
    // show() must find the real scene in running_, not the fade around it, so a running transition
    // is completed first. With a faded replace and a pop queued in one frame, the fade therefore
    // ends before it has advanced at all.
    if (isInTransition()) finishTransition();
    Scene* scene = change.scene.get();
    switch (change.kind) {
    case ChangeKind::Run:
    case ChangeKind::Replace:
        if (stack_.empty()) {
            stack_.emplace_back(realScene(scene));
            show(scene, false, {});
        } else {
            // Only the top entry changes, so covered scenes stay. The old top lives on through
            // running_ until show() has run its exit callbacks.
            stack_.back().reset(realScene(scene));
            show(scene, false, {});
        }
        break;
    case ChangeKind::Push:
        stack_.emplace_back(realScene(scene));
        // The true flag spares the covered scene its cleanup(), so its timers, actions and
        // listeners are still there when it is shown again.
        show(scene, true, {});
        break;
    case ChangeKind::Pop: {
        if (stack_.empty()) return;
        stack_.pop_back();
        if (stack_.empty()) {
            // Popping the last scene leaves running_ null, after the outgoing scene has exited and
            // been cleaned up.
            show(nullptr, false, {});
            return;
        }
        show(wrapped(stack_.back().get(), change.wrap), false, {});
        break;
    }
    case ChangeKind::PopToRoot: {
        if (stack_.size() < 2) return;
        // The root stays and the old top leaves as show()'s outgoing scene, so only those between
        // them are collected: of four scenes, the second and third.
        std::vector<RefPtr<Scene>> covered(stack_.begin() + 1, stack_.end() - 1);
        stack_.resize(1);
        show(wrapped(stack_.front().get(), change.wrap), false, std::move(covered));
        break;
    }
    case ChangeKind::Reset: {
        std::vector<RefPtr<Scene>> covered;
        // Here the root goes as well; only the top is left out, since show() handles it as the
        // outgoing scene.
        if (stack_.size() > 1) covered.assign(stack_.begin(), stack_.end() - 1);
        stack_.clear();
        stack_.emplace_back(realScene(scene));
        show(scene, false, std::move(covered));
        break;
    }
    }
}

void Director::show(Scene* next, bool outgoingStaysOnStack, std::vector<RefPtr<Scene>> discarded) {
    // The stack may already have let go of the outgoing scene, so local references keep both
    // scenes alive through the callbacks below.
    RefPtr<Scene> outgoing = running_;
    RefPtr<Scene> keepNext(next);
    if (next && next->isTransition()) {
        TouchDispatcher::getInstance().cancelAllTouches();
        auto* transition = static_cast<TransitionFade*>(next);
        // Set before begin(), so code called from there already gets the incoming scene from
        // getRunningScene().
        running_ = keepNext;
        discardedAfterTransition_ = std::move(discarded);
        transition->begin(outgoing.get(), outgoingStaysOnStack);
        return;
    }
    TouchDispatcher::getInstance().cancelAllTouches();
    if (outgoing) {
        outgoing->onExitTransitionDidStart();
        outgoing->onExit();
        if (!outgoingStaysOnStack) outgoing->cleanup();
    }
    running_ = keepNext;
    if (next) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
    for (const RefPtr<Scene>& scene : discarded)
        scene->cleanup();
}

void Director::finishTransition() {
    RefPtr<Scene> transitionScene = running_;
    auto* transition = static_cast<TransitionFade*>(transitionScene.get());
    // With the transition out of running_ first, isInTransition() is already false while finish()
    // and cleanup() run; transitionScene keeps the fade alive until the end.
    running_.reset(transition->getIncomingScene());
    transition->finish();
    transition->cleanup();
    std::vector<RefPtr<Scene>> discarded = std::move(discardedAfterTransition_);
    discardedAfterTransition_.clear();
    for (const RefPtr<Scene>& scene : discarded)
        scene->cleanup();
}

// --- frames -------------------------------------------------------------------

void Director::step(float deltaSeconds) {
    if (deltaSeconds < 0) deltaSeconds = 0;
    deltaTime_ = deltaSeconds;
    ++totalFrames_;
    MainThreadQueue::getInstance().runPending();
    // Store writes held back by a full disk or another process's lock.
    KeyValueStore::getInstance().retryHeldWrites();
    if (!pending_.empty()) {
        // Taking the queue out first sends requests made by callbacks during apply() to the next
        // step, instead of growing the list being walked.
        std::vector<Change> changes = std::move(pending_);
        pending_.clear();
        for (const Change& change : changes)
            apply(change);
    }
    if (animating_ && !paused_) {
        scheduler_.update(deltaSeconds);
        actionManager_.update(deltaSeconds);
        if (TransitionFade* transition = getTransition(); transition && transition->advance(deltaSeconds)) {
            finishTransition();
        }
    }
    // Draining last lets an autoreleased object that nobody retained live to the end of the frame
    // that created it.
    AutoreleasePool::getInstance().drain();
}

void Director::reset() {
    pending_.clear();
    if (isInTransition()) finishTransition();
    TouchDispatcher::getInstance().cancelAllTouches();
    // running_ is also the top of stack_ by now, so it only exits here; its cleanup comes with the
    // others in the loop below, from the top down.
    if (running_) {
        running_->onExitTransitionDidStart();
        running_->onExit();
    }
    for (auto scene = stack_.rbegin(); scene != stack_.rend(); ++scene)
        (*scene)->cleanup();
    stack_.clear();
    running_.reset();
    scheduler_.unscheduleAll();
    actionManager_.removeAllActions();
    AutoreleasePool::getInstance().drain();
    animating_ = true;
    paused_ = false;
    totalFrames_ = 0;
    deltaTime_ = 0;
}

} // namespace engine
