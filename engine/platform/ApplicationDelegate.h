#pragma once
// What the host (desktop runtime, phone) calls on the game's application
// object. The host calls it on the main thread.

namespace engine {

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    /// Launch: set up the window settings and search paths, run the first scene.
    /// Returns false when the application cannot start.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The app leaves the foreground (minimised, focus lost, about to close).
    virtual void applicationDidEnterBackground() = 0;
    /// The app comes back to the foreground.
    virtual void applicationWillEnterForeground() = 0;
};

} // namespace engine
