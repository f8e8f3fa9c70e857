#pragma once
// The autoplay bot: plays the real game (the application object, its real
// scenes) through the same touch dispatch the mouse uses, on the desktop
// loop's fixed frame step, with the game clock fixed and moved forward one
// second every 60 frames, so hours of play pass in seconds and two runs from
// the same data folder with the same policy play alike.
//
// It plays a list of stages (AutoplayStages.h); after each one it sends the
// game to the background (the game saves), checks the state, prints one
// line with the state and the hash of what the store holds, and brings the
// game back. The first failed check ends the run with the stage and the
// reason. Main thread only.
//
// By default the bot reads the game's message boxes without showing them
// (nobody answers, as when nobody is at the screen) and the host answers
// shares itself. Answering dialogs, it meets them as a player does instead:
// each box shows as the game's dialog, is drawn and read for half a second,
// then answered by its default button: Return pressed in the window, or a tap
// on the button where there is no keyboard. Taps wait for the dialogs in the
// way to be answered first.
//
// The game server counts login days by its own clock. When it lets its clock
// be set (the development server's --clock-control), the bot sets it to the
// game's moment at the start and whenever the game's clock enters another UTC
// day, so both count the same days; until the next day it stands there.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "desktop/autoplay/ChoicePolicy.h"
#include "desktop/FrameStepper.h"
#include "desktop/SteppedPlay.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/platform/ApplicationDelegate.h"
#include "game/flow/GameApplication.h"

namespace engine {
class DialogLayer;
class Node;
} // namespace engine
class ChoicePopup;
class StoryScene;

namespace autoplay {

class TrackedPngSaves;

/// Sees every frame the bot plays (a benchmark times them and names the screen on show).
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    /// Just before a frame is stepped: whether to draw it too (frames the bot draws for itself are drawn anyway).
    virtual bool frameBegins() = 0;
    /// Just after it was stepped, and offered to the renderer when `drawn`.
    virtual void frameEnded(bool drawn) = 0;
};

class AutoplayBot : public engine::ApplicationDelegate, public desktop::SteppedPlay {
public:
    /// Plays with `policy`; `flows` level-ups (each with its chapter, a conversation and a time away),
    /// stepping the frames of `frames` (the desktop loop, or a Java host's game).
    AutoplayBot(desktop::FrameStepper& frames, ChoicePolicy policy, int flows);
    ~AutoplayBot() override;
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    engine::SurfaceAttributes getSurfaceAttributes() const override { return game_.getSurfaceAttributes(); }
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override { game_.applicationDidEnterBackground(); }
    void applicationWillEnterForeground() override { game_.applicationWillEnterForeground(); }

    /// Plays every stage, or those up to and including `stage` when one was named (a quick run);
    /// 0 when all passed, 1 at the first failure or when no stage has the name given.
    int play();
    void setLastStage(std::string stage) { lastStage_ = std::move(stage); }
    /// Whether the game's dialogs show and are answered as a player would (see above); before the launch.
    void setAnsweringDialogs(bool answering) { answeringDialogs_ = answering; }

    // What the stages use.
    int getFlowsToPlay() const { return flows_; }
    /// Whether frames are drawn: off by default (the picture does not change the game), on where
    /// the game renders into textures and saves them (a share's screenshot is written at draw time).
    void setDrawing(bool drawing) { drawing_ = drawing; }
    /// Hands every frame of the play to `observer` (null for none), which may have it drawn. The frames
    /// that only wait for the development server's replies are not the game's and are not handed over.
    void setFrameObserver(FrameObserver* observer) { observer_ = observer; }
    /// Steps `frames` frames (the clock follows).
    void step(int frames) override;
    /// The last message box the game showed ("title: message"); empty when none.
    const std::string& getLastMessage() const { return lastMessage_; }
    /// Waits for an interstitial or video to close itself before it taps. A tap under a shown
    /// ad view (a banner, the native ad, a self ad) is a tap no player could make: it fails the stage.
    void tapAt(engine::Vec2 point) override;
    /// Tells whether an interstitial or video covers the game; by default the desktop host's
    /// overlay node (kAdOverlayPath), for a Java host its own answer.
    void setAdOverlayProbe(std::function<bool()> probe) { adOverlayShown_ = std::move(probe); }
    /// The scene's first child when it is a `T` (the screen on top), else null.
    template <class T> static T* top();
    /// Taps through the script scene on top to its end, answering choices by
    /// the policy and the name entry with the bot's name; false with `reason` when it does not end.
    bool playScript(std::string& reason);
    /// The game goes to the background and comes back `awaySeconds` later.
    void leaveAndComeBack(int awaySeconds);
    /// Whether the game server's clock follows the game's (its login days are the game's).
    bool isServerClockFollowing() const { return serverClock_ == ServerClock::Following; }
    /// Ends the running stage without a checkpoint, saying why it could not be played here.
    void skipStage(std::string reason) { skipped_ = std::move(reason); }
    static constexpr const char* kPlayerName = "オート";
    /// The node the desktop host draws its ads in, and its full-window interstitial or video.
    static constexpr const char* kAdStageName = "DesktopAds";
    static constexpr const char* kAdOverlayPath = "DesktopAds/Overlay";

private:
    void answerChoice(ChoicePopup* popup);
    /// Taps the tutorial's page over `scene`'s choices, when there is one, and waits for it to leave.
    void readTutorialPage(engine::Node* scene);
    bool passOverlays(StoryScene& story);
    void startClock();
    void advanceClock(int seconds);
    void followServerClock();
    void settleOtherThreads();
    void report(const std::string& stage, double milliseconds);
    /// "autoplay: screen graph taken=NAME,...": the rows of the screen graph the run took.
    void reportScreenGraphTaken() const;
    void playFrame(bool draw);
    /// After each frame when answering dialogs: notes a new dialog and answers the one read long enough.
    void meetDialog();
    void stepFrameWithoutClock() override { playFrame(false); }

    desktop::FrameStepper& stepper_;
    GameApplication game_;
    ChoicePolicy policy_;
    int flows_;
    long frames_ = 0;
    bool drawing_ = false;
    FrameObserver* observer_ = nullptr;
    std::string lastMessage_;
    enum class ServerClock { Unknown, Following, Refused };
    ServerClock serverClock_ = ServerClock::Unknown;
    /// The UTC day the server's clock was last set in.
    std::int64_t serverDay_ = 0;
    std::string skipped_;
    std::string lastStage_;
    /// The first tap of the running stage that landed under an ad view; empty when none did.
    std::string tapUnderAd_;
    bool answeringDialogs_ = false;
    /// The dialog on top, the frames it has been read, and whether the bot is tapping its button.
    engine::RefPtr<engine::DialogLayer> dialogOnShow_;
    int dialogFrames_ = 0;
    bool tappingDialog_ = false;
    /// The first dialog of the running stage that stayed after its answer; empty when none did.
    std::string dialogStayed_;
    std::unique_ptr<TrackedPngSaves> pngSaves_;
    std::function<bool()> adOverlayShown_;
};

} // namespace autoplay

#include "engine/scene/Director.h"

template <class T> T* autoplay::AutoplayBot::top() {
    engine::Scene* running = engine::Director::getInstance().getRunningScene();
    if (!running) return nullptr;
    // The desktop host's ad placeholders ride on every scene; the screen is the first other child.
    for (engine::Node* child : running->getChildren())
        if (child->getName() != kAdStageName) return dynamic_cast<T*>(child);
    return nullptr;
}
