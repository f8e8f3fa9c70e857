#pragma once
// One frame of the game as its host's loop makes it: the host's own events,
// a Director step by the animation interval, and the drawing when asked. The
// desktop loop and a Java host's game both step this way, so a player that
// drives the game frame by frame (the autoplay bot) runs on either.

namespace desktop {

class FrameStepper {
public:
    virtual ~FrameStepper() = default;
    /// One frame; drawn too when `draw` (the picture does not change the game, so a bot may skip it).
    virtual void stepFrame(bool draw) = 0;
    /// Presses and releases Return on the host's keyboard, as a player's key reaches the game
    /// with the next frame's events; false when the host has no keyboard (headless, a phone).
    virtual bool pressReturn() { return false; }
};

} // namespace desktop
