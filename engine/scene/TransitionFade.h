#pragma once
// A scene change that fades the outgoing scene into a colour and the colour
// into the incoming scene (the game uses 2.0 s through white).
//
// Hand it to the Director in place of the incoming scene:
//     director.replaceScene(TransitionFade::create(2.0f, nextScene, Color3B{255, 255, 255}));
//
// Callback order (frame 0 is the frame whose step() performs the change):
//     frame 0:    outgoing.onExitTransitionDidStart(), incoming.onEnter()
//     at the end: outgoing.onExit(), [outgoing.cleanup() unless it stays on the
//                 scene stack (push)], incoming.onEnterTransitionDidFinish()
// Both scenes' timers and actions run during the fade. Touches are not
// delivered while a transition runs; custom events are.
//
// Drawing: for the first half draw getOutgoingScene(), for the second half
// getIncomingScene() (isShowingIncoming()), each as a picture taken when its
// half begins, then a full-screen rectangle of getFadeColor() with alpha
// getFadeAlpha().

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace engine {

class TransitionFade : public Scene {
public:
    /// `duration` in seconds; null when `incoming` is null. Autoreleased.
    static TransitionFade* create(float duration, Scene* incoming, Color3B color = Color3B{0, 0, 0});

    std::string_view getTypeName() const override { return "TransitionFade"; }
    void draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const override;
    bool isTransition() const override { return true; }

    Scene* getIncomingScene() const { return incoming_.get(); }
    /// The scene that was running when the transition started; null for the first scene.
    Scene* getOutgoingScene() const { return outgoing_.get(); }
    float getDuration() const { return duration_; }
    /// Seconds since the transition started.
    float getElapsed() const { return elapsed_; }
    bool isShowingIncoming() const { return elapsed_ * 2 >= duration_; }
    Color3B getFadeColor() const { return color_; }
    /// Alpha of the colour overlay: 0 -> 255 over the first half, 255 -> 0 over the second.
    std::uint8_t getFadeAlpha() const;
    bool isFinished() const { return finished_; }

    // Used by the Director.
    void begin(Scene* outgoing, bool outgoingStaysOnStack);
    /// Advances the fade; returns true on the frame it completes.
    bool advance(float deltaSeconds);
    /// Runs the end-of-transition callbacks (see the order above).
    void finish();

    /// Releases both scenes.
    void cleanup() override;

private:
    TransitionFade() = default;

    RefPtr<Scene> incoming_;
    RefPtr<Scene> outgoing_;
    float duration_ = 0;
    float elapsed_ = 0;
    Color3B color_;
    bool outgoingStaysOnStack_ = false;
    bool finished_ = false;
};

} // namespace engine
