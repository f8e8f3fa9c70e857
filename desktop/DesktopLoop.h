#pragma once
// The desktop main loop: sets up the engine services for the desktop,
// launches an application, then runs frames until the window closes or the
// frame limit is reached, and finally saves the screenshot when one was asked for.
//
// Frames: each one handles the window's events, steps the Director by the
// animation interval (1/60 s; fixed, also when the machine is slow, so a run
// is reproducible) and draws the running scene. A window paces frames by the
// wall clock; headless runs go as fast as they can. While the window is in
// the background, frames stop and the loop only waits for events (except in
// runs of a set number of frames, which are scripted and never pause).

#include <memory>

#include "desktop/DesktopOptions.h"
#include "engine/platform/ApplicationDelegate.h"

namespace desktop {

class DesktopLoop {
public:
    explicit DesktopLoop(DesktopOptions options);
    ~DesktopLoop();
    DesktopLoop(const DesktopLoop&) = delete;
    DesktopLoop& operator=(const DesktopLoop&) = delete;

    /// Runs `application` to the end; returns the process exit code.
    int run(engine::ApplicationDelegate& application);

    /// Frames drawn so far.
    long getFrameCount() const { return frames_; }

private:
    struct Runtime;

    void setUpServices();
    bool setUpDisplay();
    enum class LoopEvent { None, Resumed, Close };

    void runFrames(engine::ApplicationDelegate& application);
    /// Handles every waiting window event; lifecycle changes go to `application` unless `scripted`.
    LoopEvent handleWindowEvents(engine::ApplicationDelegate& application, bool scripted);
    bool saveScreenshot() const;

    DesktopOptions options_;
    std::unique_ptr<Runtime> runtime_;
    long frames_ = 0;
};

} // namespace desktop
