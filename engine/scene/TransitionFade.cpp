/*
 * Fades between two scenes through a solid colour that is opaque at the midpoint. begin() enters
 * the incoming scene while the outgoing one has only started its exit. advance() moves the clock
 * and reports when time is up; finish() then completes the exit and the entry.
 */
#include "engine/scene/TransitionFade.h"

#include <algorithm>

#include "engine/scene/DrawContext.h"

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* incoming, Color3B color) {
    if (!incoming) return nullptr;
    auto* transition = new TransitionFade();
    transition->incoming_.reset(incoming);
    transition->duration_ = std::max(0.0f, duration);
    transition->color_ = color;
    return autoreleaseAfterInit(transition);
}

std::uint8_t TransitionFade::getFadeAlpha() const {
    if (duration_ <= 0) return 0;
    // Alpha rises over the first half and falls over the second: with a duration of 1, elapsed
    // 0.25 gives 128, 0.5 gives 255 and 1 gives 0.
    const float half = duration_ / 2;
    const float distance = std::clamp(elapsed_ < half ? elapsed_ / half : (duration_ - elapsed_) / half, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(distance * 255.0f + 0.5f);
}

void TransitionFade::begin(Scene* outgoing, bool outgoingStaysOnStack) {
    outgoing_.reset(outgoing);
    outgoingStaysOnStack_ = outgoingStaysOnStack;
    elapsed_ = 0;
    finished_ = false;
    if (outgoing_) outgoing_->onExitTransitionDidStart();
    incoming_->onEnter();
}

bool TransitionFade::advance(float deltaSeconds) {
    if (finished_) return false;
    // Float frame steps sum to a hair under the duration; finish on the frame that reaches it.
    constexpr float kTolerance = 1e-4f;
    elapsed_ = std::min(duration_, elapsed_ + deltaSeconds);
    if (elapsed_ + kTolerance >= duration_) elapsed_ = duration_;
    return elapsed_ >= duration_;
}

void TransitionFade::finish() {
    if (finished_) return;
    // Set before the scene callbacks, so a finish() called from inside one returns at once.
    finished_ = true;
    elapsed_ = duration_;
    if (outgoing_) {
        outgoing_->onExit();
        // A scene staying on the stack skips cleanup and so keeps its actions, timers and
        // listeners.
        if (!outgoingStaysOnStack_) outgoing_->cleanup();
    }
    incoming_->onEnterTransitionDidFinish();
    outgoing_.reset();
}

void TransitionFade::cleanup() {
    Scene::cleanup();
    outgoing_.reset();
    incoming_.reset();
}

void TransitionFade::draw(DrawContext& context, const AffineTransform&, Color4B) const {
    if (Scene* shown = isShowingIncoming() ? getIncomingScene() : getOutgoingScene()) context.drawTreeAsPicture(*shown);
    const Size screen = getContentSize();
    // With no width of its own, the transition covers the whole drawing target.
    const Size covered = screen.width > 0 ? screen : context.getTargetSize();
    context.fillRect(AffineTransform::identity(), {{0, 0}, covered}, {color_.r, color_.g, color_.b, getFadeAlpha()});
}

} // namespace engine
