#pragma once
// The application object: the engine's entry into the game. The host calls
// it at launch, when the app leaves the foreground and when it returns.
// It holds no game state of its own (that lives in DataManager and in the
// key-value store); it owns the game's screen flow and installs it for as
// long as it lives.
//
// Launch: window settings, frame rate, design resolution, resource search
// paths by language, cancels pending notifications, starts analytics, starts
// the periodic save of the progress (every minute of play) and runs the
// download scene.
// Background: pauses the sound, saves the state (outside the tutorial) and
// schedules the local notifications. Foreground: cancels them, resumes the
// sound and applies the time away.
// Main thread only, between frames.

#include <string_view>

#include "engine/base/Geometry.h"
#include "engine/platform/ApplicationDelegate.h"
#include "game/app/ScreenFlow.h"
#include "game/flow/GameFlow.h"

/// The drawing surface the game asks for: 16-bit colour without alpha, with stencil.
inline constexpr engine::SurfaceAttributes kGameSurface{5, 6, 5, 0, 16, 8};

/// How the design area maps onto the screen: stretched to fill it, aspect ratio not kept.
enum class ResolutionPolicy { ExactFit };

/// The window the game asks the engine for.
struct WindowSettings {
    std::string_view name;
    /// Seconds per frame.
    double frameInterval = 1.0 / 60.0;
    engine::Size designSize{750, 1334};
    ResolutionPolicy policy = ResolutionPolicy::ExactFit;
    engine::SurfaceAttributes surface = kGameSurface;
};

class GameApplication : public engine::ApplicationDelegate {
public:
    /// What the host sets up before the window exists and when it makes it.
    static WindowSettings getWindowSettings();

    engine::SurfaceAttributes getSurfaceAttributes() const override { return getWindowSettings().surface; }
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    /// The local notifications scheduled when the app leaves the foreground.
    struct Notification {
        int tag;
        /// Seconds from the moment the app leaves the foreground; tag 0 uses
        /// the time until the conversations are full instead.
        long delay;
        /// For Japanese players...
        std::string_view body;
        /// ...and for everyone else.
        std::string_view englishBody;
    };
    static constexpr int kTalkRecoveredTag = 0;

    /// The screen flow this application installed, with the transitions taken so far.
    const GameFlow& getFlow() const { return flow_; }

private:
    void saveState();
    void scheduleNotifications();

    GameFlow flow_;
    ScopedScreenFlow installedFlow_{flow_};
};
