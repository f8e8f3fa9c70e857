#pragma once
// What the host (desktop runtime, phone) calls on the game's application
// object. The host calls it on the main thread, in this order: first
// getSurfaceAttributes() (the window does not exist yet), then
// applicationDidFinishLaunching(); the window is made after the launch, so it
// takes the design size the application set there.

namespace engine {

/// Bits per channel of the drawing surface an application asks for (minimums).
struct SurfaceAttributes {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    /// The drawing surface the window is made with.
    virtual SurfaceAttributes getSurfaceAttributes() const { return {}; }
    /// Launch: set up the window settings and search paths, run the first scene.
    /// Returns false when the application cannot start.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The app leaves the foreground (minimised, focus lost, about to close).
    virtual void applicationDidEnterBackground() = 0;
    /// The app comes back to the foreground.
    virtual void applicationWillEnterForeground() = 0;
};

} // namespace engine
