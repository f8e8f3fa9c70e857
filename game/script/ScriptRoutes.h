#pragma once
// Where the script scenes reach screens and services of other subsystems
// that they may not include directly (the room includes the script scenes,
// so the way back to it goes through here), and the seams that tests and
// the application fill in:
//
//   newRoom            a new main room, the way back after a chapter, a
//                      login-bonus scene, a conversation left by its home
//                      button and the movie offer;
//   tutorialOverlay    the tutorial layer shown over the first choice popup
//                      during the tutorial (null when there is none);
//   countAdPacing      the ad module's pacing counter for "STORY" / "TALK";
//   rewardedVideoReady whether a rewarded video can be offered now.
//
// The defaults: newRoom builds MainScene; the tutorial overlay is the room's TutorialLayer
// at step 11 only (none before it);
// pacing and videos are the maker's ad module's. Tests install their own
// (ScriptRoutes::get() = ...). Main thread only.

#include <functional>
#include <string_view>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

struct ScriptRoutes {
    std::function<engine::Scene*()> newRoom;
    std::function<engine::Node*()> tutorialOverlay;
    std::function<void(std::string_view kind)> countAdPacing;
    std::function<bool()> rewardedVideoReady;

    /// The routes in use.
    static ScriptRoutes& get();
    /// The routes the game starts with.
    static ScriptRoutes defaults();

    /// Shorthands that tolerate an empty route.
    static engine::Scene* createRoom();
    static engine::Node* createTutorialOverlay();
    static void countPacing(std::string_view kind);
    static bool isRewardedVideoReady();
};
