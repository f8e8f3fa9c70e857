#pragma once
// A layout file's timeline, running on a node.
//
// Make one with LayoutLoader::createTimeline(name), run it on a node with
// node->runAction(timeline), and play animations by name. Running it binds
// each track to a node: the root is the first node, breadth-first from the
// node it runs on (that node included), whose layout name is the timeline's
// layout name; if none has it, the node it runs on is the root. Tracks whose
// node path is missing under the root are skipped. It may be played before
// it runs; playback then starts when it runs. As an action of its node it
// pauses while the node is off the running scene and stops with the node's
// actions.
//
// Time: 60 frames per second of frame time, times the speed factor.
//
// Finishing and replaying. A timeline that is not playing (a one-shot
// animation that reached its end, pause(), gotoFrameAndPause()) rests after
// the step that stopped it: it stays attached to its node, showing its last
// pose, but it is no longer stepped, no longer counted as a running action
// and no longer keeps the node or its layout alive. The screen that holds
// the Timeline* may play it again at any time: play(), gotoFrameAndPlay(),
// gotoFrameAndPause() and resume() bind it to its node again and put it
// back in the frame loop. A resting timeline lives until its node is cleaned
// up or destroyed (or its actions are stopped). So a thousand one-shot plays
// leave no live action behind; still, make one timeline per layout and
// replay it rather than running a new one per play, which piles up resting
// timelines on the node until its cleanup.
//
// Last-frame callback semantics:
// - There is one callback slot. It survives play() of another animation: set
//   it once and branch on getCurrentAnimationName().
// - It fires once each time playback reaches the end frame of the range being
//   played: for a looping animation once per pass (after which playback wraps
//   to the start frame), for a non-looping one once at its end, after which
//   the timeline rests on that last frame (isPlaying() is false).
// - The callback may play another animation, replace or clear itself, stop
//   the node's actions or remove the node: the timeline finishes the current
//   step safely. A play() made from the callback starts from the new range's
//   first frame on the next step.
// - Playing an unknown animation name logs one line and leaves the timeline as it was.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/layout/TimelineData.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine {

class Timeline : public Action {
public:
    static constexpr float kFramesPerSecond = 60;

    /// Autoreleased; null when `data` is null.
    static Timeline* create(std::shared_ptr<const TimelineData> data);

    /// Plays the named animation from its first frame.
    void play(std::string_view animationName, bool loop);
    /// Plays from `startFrame` to the end of the whole timeline.
    void gotoFrameAndPlay(int startFrame, bool loop);
    void gotoFrameAndPlay(int startFrame, int endFrame, bool loop);
    /// Shows `frame` and stops playing.
    void gotoFrameAndPause(int frame);
    void pause() { playing_ = false; }
    void resume();
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }

    /// 1 = normal speed.
    void setTimeSpeed(float speed) { speed_ = speed < 0 ? 0 : speed; }
    float getTimeSpeed() const { return speed_; }
    int getCurrentFrame() const;
    int getStartFrame() const { return startFrame_; }
    int getEndFrame() const { return endFrame_; }
    /// Last frame of the whole timeline.
    int getDuration() const { return data_->duration; }
    /// The animation last started with play(); empty after gotoFrameAndPlay().
    const std::string& getCurrentAnimationName() const { return currentAnimation_; }
    bool isAnimationInfoExists(std::string_view name) const { return data_->findAnimation(name) != nullptr; }
    const AnimationInfo* getAnimationInfo(std::string_view name) const { return data_->findAnimation(name); }
    const TimelineData& getData() const { return *data_; }
    /// The bound layout root; null before the timeline runs and while it rests.
    Node* getRootNode() const { return root_.get(); }
    /// See "Finishing and replaying" above.
    bool isResting() const override { return resting_; }

    void setLastFrameCallback(std::function<void()> callback);
    void clearLastFrameCallback() { setLastFrameCallback(nullptr); }

    // Action
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float deltaSeconds) override;
    bool isDone() const override { return false; }

private:
    explicit Timeline(std::shared_ptr<const TimelineData> data) : data_(std::move(data)) {}
    void bind(Node* target);
    void start(int startFrame, int endFrame, bool loop);
    void apply(float frame);
    bool fireLastFrame();
    void rest();
    void wake();

    struct BoundTrack {
        const TimelineTrack* track;
        RefPtr<Node> node;
    };

    std::shared_ptr<const TimelineData> data_;
    RefPtr<Node> root_;
    std::vector<BoundTrack> bound_;
    std::vector<Node*> searching_;
    std::string currentAnimation_;
    std::function<void()> lastFrameCallback_;
    float position_ = 0;
    float speed_ = 1;
    int startFrame_ = 0;
    int endFrame_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    bool running_ = false;
    bool resting_ = false;
    // Bumped by every play/goto, so a step notices a callback that restarted playback.
    unsigned generation_ = 0;
    bool callbackReplaced_ = false;
};

} // namespace engine
