#pragma once
// The game as a phone's activity drives it. The host hands over its folders,
// then calls in through the activity's life: a surface to draw on, one frame
// at a time, touches in surface pixels, the back key, going to the background
// and coming back, low memory, and the end. The thread that makes these calls
// is the game's main thread (a phone's rendering thread); the host's native
// callbacks must arrive on it too.
//
//   phone::PhoneGame game({resourceRoot, writablePath});
//   game.surfaceCreated(1080, 1920);      // launches the game the first time
//   while (running) game.drawFrame();     // the host paces frames (vsync)
//
// Frames are drawn into the design-size canvas of an off-screen device here;
// a phone's SDL window shows that canvas stretched to the surface. Every frame
// the game steps is reported to the host (AppActivity.onFrame(frame), during
// the frame's timers), so what a host simulates in game time (an
// interstitial's seconds) keeps pace with the game, not with the machine.

#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/platform/ApplicationDelegate.h"

namespace phone {

struct PhoneFolders {
    /// The folder holding "res" and "res_en" (a phone: the APK's assets, through the file source).
    std::string resourceRoot;
    /// The app's private writable folder; ends with '/'.
    std::string writablePath;
};

class PhoneGame {
public:
    explicit PhoneGame(PhoneFolders folders);
    /// Ends the game: replies still awaited are answered, the store is closed.
    ~PhoneGame();
    PhoneGame(const PhoneGame&) = delete;
    PhoneGame& operator=(const PhoneGame&) = delete;

    /// Runs `application` (the autoplay bot, say) instead of the game, without sound; before
    /// the launch. It must outlive the game.
    void runInstead(engine::ApplicationDelegate& application) { application_ = &application; }

    /// Launches the game on the first call (false when it did not start); a
    /// surface made again later (the app came back) only shows the picture again.
    bool surfaceCreated(int width, int height);
    /// The surface's new size in pixels; touches map to the design area through it.
    void surfaceResized(int width, int height);
    /// Steps the game by one frame interval (1/60 s of game time) and draws it.
    /// False before the game was launched. `presented` (may be null) tells whether
    /// the picture changed and was drawn.
    bool drawFrame(bool* presented = nullptr);
    /// One frame as drawFrame makes it, drawn only when `draw` (a bot skips pictures nobody sees);
    /// false before the launch, else whether a picture was presented.
    bool stepFrame(bool draw);

    /// Touches in surface pixels from the top left, y down; `id` tells fingers apart.
    void touchBegan(int id, float x, float y);
    void touchMoved(int id, float x, float y);
    void touchEnded(int id, float x, float y);
    void touchCancelled(int id);
    /// The system's back key: the screen's back or home button.
    void backPressed();

    /// The activity left the foreground: the game saves and schedules its notifications.
    void pause();
    /// The activity is back: notifications are cancelled, the time away applied.
    void resume();
    /// The system is short of memory: cached pictures go (they load again when shown).
    void lowMemory();

    /// Frames stepped so far.
    long getFrameCount() const { return frames_; }
    bool isLaunched() const { return launched_; }

private:
    struct Runtime;

    void setUpServices();
    void reportFrames();
    bool setUpDisplay();
    engine::Vec2 toDesign(float x, float y) const;

    PhoneFolders folders_;
    std::unique_ptr<Runtime> runtime_;
    engine::ApplicationDelegate* application_;
    engine::Size surfaceSize_;
    bool launched_ = false;
    bool paused_ = false;
    long frames_ = 0;
};

} // namespace phone
