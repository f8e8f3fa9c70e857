#pragma once
// The desktop main loop: sets up the engine services for the desktop, asks
// the application for its drawing surface, launches it, opens the window at
// the design size the launch set, then runs frames until the window closes or the
// frame limit is reached, and finally saves the screenshot when one was asked for.
// A game run first takes the lock of its data folder; a second copy on the same
// folder says so in a message box and quits.
//
// Frames: each one handles the window's events, steps the Director by the
// animation interval (1/60 s; fixed, also when the machine is slow, so a run
// is reproducible) and draws the running scene, unless its picture is the one
// already shown (the renderer tells; a window uncovered or resized is shown
// again), so an idle screen costs little more than the game's step. A window paces frames by the
// wall clock; headless runs go as fast as they can. While the window is in
// the background, frames stop and the loop only waits for events (except in
// runs of a set number of frames, which are scripted and never pause).

#include <cstdint>
#include <functional>
#include <memory>

#include "desktop/DesktopOptions.h"
#include "desktop/FrameStepper.h"
#include "engine/platform/ApplicationDelegate.h"

namespace desktop {

class DesktopWindow;

class DesktopLoop : public FrameStepper {
public:
    explicit DesktopLoop(DesktopOptions options);
    ~DesktopLoop() override;
    DesktopLoop(const DesktopLoop&) = delete;
    DesktopLoop& operator=(const DesktopLoop&) = delete;

    /// Runs `application` to the end; returns the process exit code.
    int run(engine::ApplicationDelegate& application);
    /// Launches `application` like run(), then hands the frames to `driver`
    /// (a bot playing the game), which steps them with stepFrame(); its
    /// result is the exit code. The end of the drive saves like a scripted run.
    int drive(engine::ApplicationDelegate& application, const std::function<int()>& driver);
    /// One frame as run() makes it: window events (their lifecycle changes
    /// are left to the driver), a Director step, and the drawing when `draw`
    /// (the picture does not change the game, so a bot may skip it).
    void stepFrame(bool draw) override;
    /// Return through SDL's event queue, where the window system's keys arrive: the next frame's
    /// events hand it to the window like a typed key. False headless.
    bool pressReturn() override;

    /// Frames run (stepped) so far.
    long getFrameCount() const { return frames_; }
    /// Frames whose picture changed, so they were drawn and presented.
    long getPresentedFrameCount() const { return presentedFrames_; }
    /// The window (null headless, or before run() made it); it stays open until the loop is destroyed.
    const DesktopWindow* getWindow() const;

private:
    struct Runtime;

    void setUpServices();
    /// Takes the data folder's lock; false (after saying so in a message box) when another copy holds it.
    bool holdDataFolder();
    bool launch(engine::ApplicationDelegate& application);
    bool setUpDisplay(const engine::SurfaceAttributes& surface);
    enum class LoopEvent { None, Resumed, Close };

    void runFrames(engine::ApplicationDelegate& application);
    /// Handles every waiting window event; lifecycle changes go to `application` unless `scripted`.
    LoopEvent handleWindowEvents(engine::ApplicationDelegate& application, bool scripted);
    bool saveScreenshot() const;
    /// Logs a window's cost of drawing and showing frames, per frame drawn.
    void logWindowCost(std::uint64_t drawTicks) const;

    DesktopOptions options_;
    std::unique_ptr<Runtime> runtime_;
    long frames_ = 0;
    long presentedFrames_ = 0;
};

} // namespace desktop
