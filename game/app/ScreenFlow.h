#pragma once
// The one way a screen or a service reaches another screen or service: named
// transitions ("to the album", "push the talk", "show the video offer"), the
// layers and popups that cross screens, and the ad and share calls the
// screens make. The screens and services below see only this interface;
// game/flow/GameFlow implements it from the game's screen graph
// (game/flow/ScreenGraph.h) and the launch installs it.
//
// With no flow installed each call logs one line naming itself and does
// nothing (no scene, no video ready). Tests install their own for a scope:
//     RecordingFlow flow; ScopedScreenFlow use(flow);
// A flow overrides what it handles; unhandled() sees every other call.
// Main thread only.

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Node;
}

class ScreenFlow {
public:
    virtual ~ScreenFlow() = default;

    // ---- the download scene -------------------------------------------------
    /// Into the game after the update: the chapter under way (or the opening of a new game)...
    virtual void downloadToChapter() { unhandled("downloadToChapter"); }
    /// ...or the room.
    virtual void downloadToRoom() { unhandled("downloadToRoom"); }

    // ---- the room -----------------------------------------------------------
    /// The next chapter ("STORY"), at a level-up of the room...
    virtual void roomToChapter() { unhandled("roomToChapter"); }
    /// ...or at the tutorial's level-up step.
    virtual void tutorialToChapter() { unhandled("tutorialToChapter"); }
    /// Pushes a conversation over the room; false when there is none to push.
    virtual bool pushTalk() { return unhandled("pushTalk"), false; }
    virtual void roomToAlbum() { unhandled("roomToAlbum"); }
    virtual void roomToSettings() { unhandled("roomToSettings"); }
    /// The login bonus's voice scene playing `file`.
    virtual void loginBonusToVoice(const std::string& file) { unhandled("loginBonusToVoice " + file); }
    /// Takes the screenshot to share, then opens the share layer over the room's main view.
    virtual void openShareLayer(engine::Node* mainView) { unhandled("openShareLayer"), (void)mainView; }
    /// The video popup ("MoviePopup") over the room's main view.
    virtual void openVideoPopup(engine::Node* mainView) { unhandled("openVideoPopup"), (void)mainView; }
    virtual void addTutorialLayer(engine::Node* room) { unhandled("addTutorialLayer"), (void)room; }
    virtual void addReviewPopup(engine::Node* room) { unhandled("addReviewPopup"), (void)room; }
    virtual void addSecondRoundLayer(engine::Node* room) { unhandled("addSecondRoundLayer"), (void)room; }
    virtual void addMovieFinishPopup(engine::Node* room) { unhandled("addMovieFinishPopup"), (void)room; }

    // ---- the chapters, conversations, special scenes and the video offer ----
    /// A new room after a chapter's end.
    virtual void chapterToRoom() { unhandled("chapterToRoom"); }
    /// The first chapter of the next lap after the last chapter of a lap; `onceBuilt` runs
    /// between building it and showing it.
    virtual void chapterToNextLap(const std::function<void()>& onceBuilt) {
        unhandled("chapterToNextLap"), (void)onceBuilt;
    }
    /// The tutorial's layer over the story's choices (null when the tutorial is not at that step).
    virtual engine::Node* storyTutorialOverlay() { return unhandled("storyTutorialOverlay"), nullptr; }
    /// Back to the room under the conversation at its end...
    virtual void talkToRoom() { unhandled("talkToRoom"); }
    /// ...or, with the last conversation spent, to the video offer...
    virtual void talkToVideoOffer() { unhandled("talkToVideoOffer"); }
    /// ...or a new room by its home button.
    virtual void talkHomeToRoom() { unhandled("talkHomeToRoom"); }
    virtual void videoOfferToRoom() { unhandled("videoOfferToRoom"); }
    /// A new room after the login bonus's voice scene.
    virtual void voiceToRoom() { unhandled("voiceToRoom"); }
    /// Back to the scene under a special scene (the album under a replay).
    virtual void specialToBelow() { unhandled("specialToBelow"); }

    // ---- the album and the settings -----------------------------------------
    virtual void albumToRoom() { unhandled("albumToRoom"); }
    virtual void settingsToRoom() { unhandled("settingsToRoom"); }
    /// Pushes the replay of the seen chapter `file`; false when there is none.
    virtual bool albumToReplay(const std::string& file) { return unhandled("albumToReplay " + file), false; }
    /// Pushes a personality's special scene `file`; false when there is none.
    virtual bool albumToSpecialScene(const std::string& file) {
        return unhandled("albumToSpecialScene " + file), false;
    }

    // ---- advertising --------------------------------------------------------
    virtual bool isVideoReady() { return unhandled("isVideoReady"), false; }
    virtual void showVideo() { unhandled("showVideo"); }
    virtual void showBannerBottom() { unhandled("showBannerBottom"); }
    virtual void showInterstitial() { unhandled("showInterstitial"); }
    /// The network interstitial shown after a minute without touches.
    virtual void showIdleInterstitial() { unhandled("showIdleInterstitial"); }
    /// The maker's interstitial, after the download.
    virtual void showMakerInterstitial() { unhandled("showMakerInterstitial"); }
    /// The maker's self-ad node (null when there is none), not yet added anywhere.
    virtual engine::Node* createSelfAd() { return unhandled("createSelfAd"), nullptr; }
    virtual void showSelfAd() { unhandled("showSelfAd"); }
    virtual void hideSelfAd() { unhandled("hideSelfAd"); }
    virtual void showNativeAd() { unhandled("showNativeAd"); }
    virtual void hideNativeAd() { unhandled("hideNativeAd"); }
    /// The ad module's pacing counter ("STORY", "TALK", "ALBUM", "LAUNCH").
    virtual void countAdPacing(std::string_view kind) { unhandled("countAdPacing " + std::string(kind)); }
    /// Keeps the pacing counters when the app leaves the foreground.
    virtual void saveAdCounts() { unhandled("saveAdCounts"); }

    // ---- sharing ------------------------------------------------------------
    /// The host's Facebook and Twitter bridges, at launch.
    virtual void initShareBridges() { unhandled("initShareBridges"); }
    /// Shares `text` of `kind` ("VOICE", "SCENE") on Twitter for `popup`; on success the
    /// sharing side posts "TweetVoiceComplete" / "TweetSceneComplete".
    virtual void tweetText(engine::Node* popup, const std::string& text, std::string_view kind) {
        unhandled("tweetText " + std::string(kind) + " " + text), (void)popup;
    }
    /// Saves the picture at `path` to the device; the sharing side shows the result.
    virtual void saveImage(const std::string& path) { unhandled("saveImage " + path); }

protected:
    /// A call this flow does not handle, with its name (and arguments); logs one line.
    virtual void unhandled(const std::string& call);
};

/// The flow in use.
ScreenFlow& screenFlow();

/// Installs `flow` for its lifetime and puts the previous one back.
class ScopedScreenFlow {
public:
    explicit ScopedScreenFlow(ScreenFlow& flow);
    ~ScopedScreenFlow();
    ScopedScreenFlow(const ScopedScreenFlow&) = delete;
    ScopedScreenFlow& operator=(const ScopedScreenFlow&) = delete;

private:
    ScreenFlow* previous_;
};
