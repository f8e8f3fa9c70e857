/*
 * Turns key-frame tracks into node properties as time passes. The play and goto calls pass through
 * start() or gotoFrameAndPause(), which set the range and position_. Each step() then advances
 * position_ by the elapsed frames and hands it to apply(), which samples each track in bound_ with
 * valueAt() and writes the result to its node. bind() fills bound_ when the action starts and
 * again on wake(), while rest() and stop() empty it and release the nodes. playing_, running_ and
 * resting_ decide together whether a step does anything.
 */
#include "engine/layout/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {

// A looping range shorter than a frame still fires at most this often per step.
constexpr int kMaxPassesPerStep = 1000;

// Samples one track at a fractional frame and sets holding to the key in force there. The track
// needs at least one key, which bind() ensures by skipping empty ones. With tweened keys at frames
// 10 and 20 holding 0 and 50, frame 15 gives progress 0.5 and the value 25, while any frame before
// 10 gives 0.
std::array<float, 3> valueAt(const TimelineTrack& track, float frame, const Keyframe*& holding) {
    const auto& keys = track.keyframes;
    auto next = std::upper_bound(keys.begin(), keys.end(), frame, [](float value, const Keyframe& key) {
        return value < static_cast<float>(key.frame);
    });
    if (next == keys.begin()) {
        holding = &keys.front();
        return keys.front().values;
    }
    const Keyframe& previous = *(next - 1);
    holding = &previous;
    if (next == keys.end() || !previous.tween || next->frame == previous.frame) return previous.values;
    const float progress =
        (frame - static_cast<float>(previous.frame)) / static_cast<float>(next->frame - previous.frame);
    std::array<float, 3> values{};
    for (std::size_t index = 0; index < values.size(); ++index) {
        values[index] = previous.values[index] + (next->values[index] - previous.values[index]) * progress;
    }
    return values;
}

// Rounds and clamps before narrowing, because a cast of an out-of-range number would wrap or be
// undefined: 255.6 rounds to 256 and becomes 255, and -3 becomes 0.
std::uint8_t channel(float value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// apply() calls this on each step while a key is held, so the file name is compared first to avoid
// loading the same texture again. Nodes of other kinds are left alone.
void setTexture(Node& node, const std::string& texture) {
    if (auto* sprite = dynamic_cast<Sprite*>(&node)) {
        if (sprite->getTextureFile() != texture) sprite->setTexture(texture);
    } else if (auto* image = dynamic_cast<ImageView*>(&node)) {
        if (image->getTextureFile() != texture) image->loadTexture(texture);
    } else if (auto* button = dynamic_cast<Button*>(&node)) {
        if (button->getNormalTextureFile() != texture) button->loadTextureNormal(texture);
    }
}

} // namespace

Timeline* Timeline::create(std::shared_ptr<const TimelineData> data) {
    if (!data) return nullptr;
    auto* timeline = new Timeline(std::move(data));
    timeline->autorelease();
    return timeline;
}

// The target serves as root until the search finds a better one. A null target leaves nothing
// bound.
void Timeline::bind(Node* target) {
    bound_.clear();
    root_.reset(target);
    if (!target) return;
    // The root is the nearest node loaded from this timeline's layout, searched breadth first.
    // The search list keeps its room: a blink that wakes a resting timeline binds it again.
    searching_.assign(1, target);
    // Walks by index because the list grows while it is being read, which would invalidate
    // iterators. An empty layout name skips the search.
    for (std::size_t next = 0; next < searching_.size() && !data_->layoutName.empty(); ++next) {
        Node* node = searching_[next];
        if (node->getLayoutName() == data_->layoutName) {
            root_.reset(node);
            break;
        }
        for (Node* child : node->getChildren())
            searching_.push_back(child);
    }
    searching_.clear();
    for (const TimelineTrack& track : data_->tracks) {
        if (track.keyframes.empty()) continue;
        Node* node = track.nodePath.empty() ? root_.get() : root_->findNode(track.nodePath);
        // The raw track pointer stays valid because data_ is shared, constant and held for this
        // object's lifetime.
        if (node) bound_.push_back(BoundTrack{&track, RefPtr<Node>(node)});
    }
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bind(target);
    running_ = true;
    // A timeline played before it ran shows its current pose now instead of waiting for the first
    // step.
    if (playing_) apply(position_);
}

void Timeline::stop() {
    running_ = false;
    resting_ = false;
    playing_ = false;
    bound_.clear();
    root_.reset();
}

// Unlike stop(), this leaves running_ set, so a later start() can bind again and apply its first
// frame at once.
void Timeline::rest() {
    resting_ = true;
    bound_.clear();
    root_.reset();
}

void Timeline::wake() {
    if (!resting_) return;
    resting_ = false;
    bind(getTarget());
    Director::getInstance().getActionManager().wake(this);
}

void Timeline::start(int startFrame, int endFrame, bool loop) {
    // Waking comes first, since a resting timeline has no bound tracks for apply() to write to.
    wake();
    startFrame_ = std::max(0, startFrame);
    // The range never runs backwards: asking for 30 to 10 gives 30 to 30.
    endFrame_ = std::max(startFrame_, endFrame);
    loop_ = loop;
    playing_ = true;
    position_ = static_cast<float>(startFrame_);
    ++generation_;
    if (running_) apply(position_);
}

void Timeline::play(std::string_view animationName, bool loop) {
    const AnimationInfo* animation = data_->findAnimation(animationName);
    if (!animation) {
        logWarning("Timeline " + data_->layoutName + ": no animation named '" + std::string(animationName) + "'");
        return;
    }
    currentAnimation_ = animation->name;
    start(animation->startFrame, animation->endFrame, loop);
}

void Timeline::gotoFrameAndPlay(int startFrame, bool loop) { gotoFrameAndPlay(startFrame, data_->duration, loop); }

void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop) {
    currentAnimation_.clear();
    start(startFrame, endFrame, loop);
}

// The range and animation name are kept, so resume() continues from this frame towards the old end
// frame.
void Timeline::gotoFrameAndPause(int frame) {
    wake();
    ++generation_;
    playing_ = false;
    position_ = static_cast<float>(std::max(0, frame));
    if (running_) apply(position_);
}

// Resuming a finished one-shot animation makes the next step reach the end again, which fires the
// callback once more.
void Timeline::resume() {
    if (endFrame_ < startFrame_) return;
    wake();
    playing_ = true;
}

int Timeline::getCurrentFrame() const { return static_cast<int>(position_); }

void Timeline::setLastFrameCallback(std::function<void()> callback) {
    lastFrameCallback_ = std::move(callback);
    // Set even when the new callback is null, so fireLastFrame() can tell a slot cleared during
    // the call from one left untouched.
    callbackReplaced_ = true;
}

bool Timeline::fireLastFrame() {
    if (!lastFrameCallback_) return false;
    // Moved out while it runs, so the callback may replace or clear the slot.
    std::function<void()> callback = std::move(lastFrameCallback_);
    lastFrameCallback_ = nullptr;
    callbackReplaced_ = false;
    callback();
    if (!callbackReplaced_) lastFrameCallback_ = std::move(callback);
    return true;
}

void Timeline::step(float deltaSeconds) {
    if (!running_) return;
    if (!playing_) {
        rest();
        return;
    }
    // The position keeps its fraction, so at normal speed a step of 1/120 second moves half a
    // frame.
    position_ += deltaSeconds * kFramesPerSecond * speed_;
    const auto end = static_cast<float>(endFrame_);
    if (position_ < end) {
        apply(position_);
        return;
    }
    // The callback may stop this timeline or free its node; keep both alive for the rest of the step.
    RefPtr<Timeline> keepAlive(this);
    if (!loop_) {
        // Pinning to the end shows the exact last pose however far the step overshot. playing_ is
        // cleared before the callback so that a play() made inside it is not undone here.
        position_ = end;
        apply(end);
        playing_ = false;
        fireLastFrame();
        // Unless the callback started another animation, the timeline is done for now.
        if (running_ && !playing_) rest();
        return;
    }
    const float length = end - static_cast<float>(startFrame_);
    // Each crossed end fires the callback once. With a range of 0 to 10 and position 23, it fires
    // at 23 and at 13, then frame 3 is shown.
    for (int pass = 0; position_ >= end; ++pass) {
        const unsigned generation = generation_;
        fireLastFrame();
        // A changed generation means the callback moved playback elsewhere, and wrapping now would
        // shift that new position.
        if (generation != generation_ || !running_ || !playing_) return;
        // A range of zero length would never fall below its end, so it fires once per step and
        // stays on the start frame.
        if (length <= 0 || pass >= kMaxPassesPerStep) {
            position_ = static_cast<float>(startFrame_);
            break;
        }
        position_ -= length;
    }
    apply(position_);
}

void Timeline::apply(float frame) {
    for (const BoundTrack& bound : bound_) {
        const Keyframe* holding = nullptr;
        const std::array<float, 3> value = valueAt(*bound.track, frame, holding);
        Node& node = *bound.node;
        switch (bound.track->property) {
        case TimelineProperty::Position:
            node.setPosition(value[0], value[1]);
            break;
        case TimelineProperty::Scale:
            node.setScale(value[0], value[1]);
            break;
        case TimelineProperty::Rotation:
            node.setRotation(value[0]);
            break;
        case TimelineProperty::Opacity:
            node.setOpacity(channel(value[0]));
            break;
        case TimelineProperty::Visible:
            // Reads the held key instead of the blended value, otherwise a node going from 1 to 0
            // would stay visible for only half the gap.
            node.setVisible(holding->values[0] >= 0.5f);
            break;
        case TimelineProperty::Color:
            node.setColor(Color3B{channel(value[0]), channel(value[1]), channel(value[2])});
            break;
        case TimelineProperty::Texture:
            setTexture(node, holding->texture);
            break;
        }
    }
}

} // namespace engine
