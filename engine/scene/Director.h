#pragma once
// Runs the scenes and the frame loop.
//
// Scene stack. runWithScene() starts the first scene; replaceScene() swaps the
// top of the stack; pushScene() covers it (the covered scene exits, keeps its
// state and enters again when it comes back); popScene() removes the top and
// shows the one below; popToRootScene() unwinds to the bottom scene;
// resetToScene() shows a scene and discards every other one. Any of them can
// take a TransitionFade (see TransitionFade.h for the callback order); popping
// (popScene, popToRootScene) with a transition takes a function that wraps the
// scene to be shown:
//     director.popToRootScene([](Scene* root) { return TransitionFade::create(2.0f, root, Color3B{255, 255, 255}); });
// Scenes discarded from under the top (popToRootScene, resetToScene) are
// cleaned up once the change, transition included, is over.
// Requests take effect at the start of the next step(), so a scene may replace
// itself from its own callbacks. A request made while a transition runs
// completes that transition at once and then applies the new one.
// Without a transition the order is: outgoing.onExitTransitionDidStart(),
// outgoing.onExit(), [outgoing.cleanup()], incoming.onEnter(),
// incoming.onEnterTransitionDidFinish().
//
// Frames. step(dt) runs one frame: the main-thread queue, the scene requests,
// the scheduler, the actions (timelines are actions of their nodes), the
// transition, then the autorelease pool. The desktop loop calls it every animation interval (1/60
// s); tests call it directly with whatever steps they like. While the loop is
// paused (pause(), or stopAnimation() when the app is in the background) a step
// only runs the queue, the scene requests and the pool.
//
// Screen. The design resolution is 750 x 1334 with the exact-fit policy: the
// whole design area is visible, stretched to the window, so the visible size
// is the design size and the visible origin is (0, 0).
// Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace engine {

class TransitionFade;

/// Wraps the scene about to be shown in a transition (for popScene).
using TransitionWrapper = std::function<Scene*(Scene* incoming)>;

class Director {
public:
    static Director& getInstance();

    // --- scenes -------------------------------------------------------------
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    void popScene(const TransitionWrapper& wrap);
    void popToRootScene();
    void popToRootScene(const TransitionWrapper& wrap);
    /// Replaces the running scene and cleans up every scene below it.
    void resetToScene(Scene* scene);

    /// The scene being shown; during a transition, the incoming scene. Null before the first scene.
    Scene* getRunningScene() const;
    /// What a renderer draws: the running transition, else the running scene.
    Scene* getDrawnScene() const { return running_.get(); }
    bool isInTransition() const;
    std::size_t getSceneCount() const { return stack_.size(); }
    bool hasPendingSceneChange() const { return !pending_.empty(); }

    // --- frames -------------------------------------------------------------
    /// Runs one frame of `deltaSeconds` frame time.
    void step(float deltaSeconds);
    /// Seconds per frame of the desktop loop (1/60 by default).
    double getAnimationInterval() const { return animationInterval_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    /// Stops / restarts the frame loop (the app goes to the background / returns).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    /// Freezes scheduler, actions and transitions while frames go on.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    std::uint64_t getTotalFrames() const { return totalFrames_; }
    /// Frame time of the last step in seconds.
    float getDeltaTime() const { return deltaTime_; }

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actionManager_; }

    // --- screen -------------------------------------------------------------
    void setDesignResolutionSize(Size size) { designSize_ = size; }
    Size getDesignResolutionSize() const { return designSize_; }
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return Vec2{}; }
    Size getWinSize() const { return designSize_; }

    /// Ends every scene (exit and cleanup), stops all timers and actions,
    /// cancels touches and drains the pool. Tests call it between cases.
    void reset();

private:
    enum class ChangeKind { Run, Replace, Push, Pop, PopToRoot, Reset };
    struct Change {
        ChangeKind kind = ChangeKind::Run;
        RefPtr<Scene> scene;
        TransitionWrapper wrap;
    };

    Director() = default;
    void request(ChangeKind kind, Scene* scene, TransitionWrapper wrap = {});
    void apply(const Change& change);
    void show(Scene* next, bool outgoingStaysOnStack, std::vector<RefPtr<Scene>> discarded);
    static Scene* realScene(Scene* scene);
    /// `shown` wrapped in the transition `wrap` makes for it.
    static Scene* wrapped(Scene* shown, const TransitionWrapper& wrap);
    void finishTransition();
    TransitionFade* getTransition() const;

    std::vector<RefPtr<Scene>> stack_;
    RefPtr<Scene> running_;
    std::vector<RefPtr<Scene>> discardedAfterTransition_;
    std::vector<Change> pending_;
    Scheduler scheduler_;
    ActionManager actionManager_;
    Size designSize_{750, 1334};
    double animationInterval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool paused_ = false;
    std::uint64_t totalFrames_ = 0;
    float deltaTime_ = 0;
};

} // namespace engine
