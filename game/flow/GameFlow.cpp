/*
 * Carries the player between screens and remembers which ways were used. A scene move builds its
 * destination first and hands it to take(), which reads the kind of move and the fade from the
 * step's row and drives the Director. Layers and popups go through overlay() instead, which hangs
 * them on a parent node and leaves the running scene alone. Both mark the step in taken_, and
 * taken() reads those marks back. The ad and share calls at the end pass straight to their modules
 * and leave no mark.
 */
#include "game/flow/GameFlow.h"

#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/plugin/ZumbraAdModule.h"
#include "game/ads/plugin/ZumbraInterstitialModule.h"
#include "game/ads/ZumbraAdModule.h"
#include "game/album/AlbumConfig.h"
#include "game/album/AlbumScene.h"
#include "game/album/ConfigScene.h"
#include "game/album/MovieFinishPopupLayer.h"
#include "game/album/MoviePopupLayer.h"
#include "game/album/ReviewPopupLayer.h"
#include "game/room/MainScene.h"
#include "game/room/RoomConfig.h"
#include "game/room/SecondRoundLayer.h"
#include "game/room/TutorialLayer.h"
#include "game/script/MovieRecommendScene.h"
#include "game/script/ScriptConfig.h"
#include "game/script/SpecialScene.h"
#include "game/script/StoryScene.h"
#include "game/script/TalkScene.h"
#include "game/share/NativeLauncher.h"
#include "game/share/ShareLayer.h"
#include "game/state/DataManager.h"

using screen_graph::Move;
using screen_graph::Step;

namespace {

constexpr engine::Color3B kWhite{255, 255, 255};
constexpr std::string_view kLoginVoiceMode = "LOGIN";

// Shared by the download, level-up, tutorial and next-lap moves, so all four open the chapter in
// the same mode.
engine::Scene* nextChapter() { return StoryScene::createScene(std::string(script_config::kStoryMode), ""); }

/// A new room; an empty scene when the room cannot be built, so the way back never stops.
engine::Scene* newRoom() {
    engine::Scene* room = MainScene::createScene();
    // take() refuses a null scene for everything but a pop, so passing a null room on would leave
    // the player on the screen being left.
    return room ? room : engine::Scene::create();
}

// A row with fade 0 gets the scene back unwrapped; with kSceneFade it comes back inside a
// two-second transition, which is what the Director then runs.
engine::Scene* faded(float seconds, engine::Scene* scene) {
    if (seconds <= 0.0f) return scene;
    return engine::TransitionFade::create(seconds, scene, kWhite);
}

} // namespace

// RoomToTalk, for example, finds a row with Push and 2.0, so the talk scene is wrapped in a
// two-second fade and pushed over the room.
bool GameFlow::take(Step step, engine::Scene* next) {
    const screen_graph::Transition& row = screen_graph::transition(step);
    // A pop needs no scene from the caller, because its destination already lies on the Director's
    // stack.
    if (!next && row.move != Move::Pop) return false;
    // Marked only after the check above, so a refused move leaves no trace. The step doubles as
    // the index, which is why the array has one place per table row.
    taken_[static_cast<std::size_t>(step)] = true;
    engine::Director& director = engine::Director::getInstance();
    const float seconds = row.fadeSeconds;
    switch (row.move) {
    case Move::Replace:
        director.replaceScene(faded(seconds, next));
        break;
    case Move::Push:
        director.pushScene(faded(seconds, next));
        break;
    case Move::Reset:
        // Used when leaving a talk, which was pushed over a room: a plain replace would leave that
        // old room lying under the new screen.
        director.resetToScene(faded(seconds, next));
        break;
    case Move::Pop:
        // Only the Director knows the scene below, so it gets a function that wraps that scene in
        // the fade once it is found.
        director.popScene([seconds](engine::Scene* below) { return faded(seconds, below); });
        break;
    case Move::Overlay:
        // Nothing for the Director to do. Layers are added by overlay(), and no caller here brings
        // an overlay row to take().
        break;
    }
    return true;
}

// The step only selects the mark here; the row's move and fade are not read.
bool GameFlow::overlay(Step step, engine::Node* parent, engine::Node* layer) {
    if (!parent || !layer) return false;
    taken_[static_cast<std::size_t>(step)] = true;
    // The six room overlays share this one z-order, so none is placed above another by its kind.
    parent->addChild(layer, room_config::kOverlayZOrder);
    return true;
}

std::vector<Step> GameFlow::taken() const {
    std::vector<Step> steps;
    // Walks the table, not the history: a step taken five times appears once, and the order says
    // nothing about which came first. No method clears a mark.
    for (const screen_graph::Transition& row : screen_graph::kTransitions)
        if (taken_[static_cast<std::size_t>(row.step)]) steps.push_back(row.step);
    return steps;
}

// ---- the download scene --------------------------------------------------------

void GameFlow::downloadToChapter() { take(Step::DownloadToChapter, nextChapter()); }
void GameFlow::downloadToRoom() { take(Step::DownloadToRoom, newRoom()); }

// ---- the room ------------------------------------------------------------------

void GameFlow::roomToChapter() { take(Step::RoomToChapter, nextChapter()); }
void GameFlow::tutorialToChapter() { take(Step::TutorialToChapter, nextChapter()); }
// The result tells the room whether the talk really opened. The room stays beneath it, which is
// what lets talkToRoom() pop back.
bool GameFlow::pushTalk() { return take(Step::RoomToTalk, TalkScene::createScene()); }
// Replaces the room, so albumToRoom() has to build a new one.
void GameFlow::roomToAlbum() { take(Step::RoomToAlbum, AlbumScene::createScene()); }
void GameFlow::roomToSettings() { take(Step::RoomToSettings, ConfigScene::createScene()); }

// The voice replaces the room, so it must end through voiceToRoom(); specialToBelow() pops and is
// for special scenes pushed over the album.
void GameFlow::loginBonusToVoice(const std::string& file) {
    take(Step::LoginBonusToVoice, SpecialScene::createScene(std::string(kLoginVoiceMode), file));
}

void GameFlow::openShareLayer(engine::Node* mainView) {
    if (!mainView) return;
    // Comes before the layer is created and added, so the main view does not carry it yet at this
    // moment.
    DataManager::getInstance().setScreenShot();
    overlay(Step::RoomShareLayer, mainView, ShareLayer::create());
}

void GameFlow::openVideoPopup(engine::Node* mainView) {
    // Without a parent no popup is created at all, so none is left unattached.
    MoviePopupLayer* popup = mainView ? MoviePopupLayer::create() : nullptr;
    if (!popup) return;
    popup->setName("MoviePopup");
    popup->setLine();
    popup->setSdSmile();
    // The popup is fully set up before it joins the view, and both pointers are known to be
    // non-null by now.
    overlay(Step::RoomVideoPopup, mainView, popup);
}

void GameFlow::addTutorialLayer(engine::Node* room) {
    // The layer is created only when there is a room to hold it; otherwise overlay() receives two
    // nulls and does nothing. The three methods below follow the same pattern.
    overlay(Step::RoomTutorialLayer, room, room ? TutorialLayer::create() : nullptr);
}
void GameFlow::addReviewPopup(engine::Node* room) {
    overlay(Step::RoomReviewPopup, room, room ? ReviewPopupLayer::create() : nullptr);
}
void GameFlow::addSecondRoundLayer(engine::Node* room) {
    overlay(Step::RoomSecondRoundLayer, room, room ? SecondRoundLayer::create() : nullptr);
}
void GameFlow::addMovieFinishPopup(engine::Node* room) {
    overlay(Step::RoomMovieFinishPopup, room, room ? MovieFinishPopupLayer::create() : nullptr);
}

// ---- the chapters, conversations, special scenes and the video offer ----------

void GameFlow::chapterToRoom() { take(Step::ChapterToRoom, newRoom()); }

// The order matters: the chapter is built, then onceBuilt runs, then the chapter is shown.
// Whatever the callback changes therefore comes too late for the chapter's creation to see. An
// empty function is skipped.
void GameFlow::chapterToNextLap(const std::function<void()>& onceBuilt) {
    engine::Scene* firstChapter = nextChapter();
    if (onceBuilt) onceBuilt();
    take(Step::ChapterToNextLap, firstChapter);
}

// Hands the layer back instead of adding it, so the caller must attach it and must accept null.
engine::Node* GameFlow::storyTutorialOverlay() {
    // Only the step meant for the story's choices: the opening chapter has a
    // choice too, and a layer there would play the room's first steps over the
    // story and leave the room without the layer it waits for.
    if (DataManager::getInstance().getTutorialNum() != room_config::kTutorialStoryStep) return nullptr;
    TutorialLayer* layer = TutorialLayer::create();
    // Marked by hand because this layer does not pass through overlay().
    if (layer) taken_[static_cast<std::size_t>(Step::ChapterTutorialLayer)] = true;
    return layer;
}

void GameFlow::talkToRoom() { take(Step::TalkToRoom, nullptr); }
// Resets the stack, so the room under the talk goes too and videoOfferToRoom() builds another. If
// the offer cannot be created, the talk stays on screen.
void GameFlow::talkToVideoOffer() { take(Step::TalkToVideoOffer, MovieRecommendScene::createScene()); }
void GameFlow::talkHomeToRoom() { take(Step::TalkHomeToRoom, newRoom()); }
void GameFlow::videoOfferToRoom() { take(Step::VideoOfferToRoom, newRoom()); }
void GameFlow::voiceToRoom() { take(Step::VoiceToRoom, newRoom()); }
// Returns to whatever scene lies beneath; the step names the album because replays and special
// scenes are pushed from there.
void GameFlow::specialToBelow() { take(Step::SpecialToAlbum, nullptr); }

// ---- the album and the settings ------------------------------------------------

void GameFlow::albumToRoom() { take(Step::AlbumToRoom, newRoom()); }
void GameFlow::settingsToRoom() { take(Step::SettingsToRoom, newRoom()); }

// Pushed, so the album waits underneath unchanged. False means the scene could not be created and
// the album is still showing.
bool GameFlow::albumToReplay(const std::string& file) {
    return take(Step::AlbumToReplay, SpecialScene::createScene(std::string(album_config::kReplayMode), file));
}
bool GameFlow::albumToSpecialScene(const std::string& file) {
    return take(Step::AlbumToSpecialScene, SpecialScene::createScene(std::string(album_config::kSpecialMode), file));
}

// ---- advertising ---------------------------------------------------------------

bool GameFlow::isVideoReady() { return ZumbraAdModule::getInstance()->getMovieReady(); }
// Does not ask isVideoReady() first; that question is left to the screen.
void GameFlow::showVideo() { ZumbraAdModule::getInstance()->showVideo(); }
void GameFlow::showBannerBottom() { ZumbraAdModule::getInstance()->showBannerBottom(); }
// This call, the idle one and the maker one each go to a different ad class.
void GameFlow::showInterstitial() { ZumbraAdModule::getInstance()->showInterstitial(); }
void GameFlow::showIdleInterstitial() { AdMobManager::getInstance().showInterstitialAd(); }
void GameFlow::showMakerInterstitial() { plugin::ZumbraInterstitialModule::getInstance()->showInterstitialView(); }
// Returns the node without a parent, so the calling screen has to add it to its own tree.
engine::Node* GameFlow::createSelfAd() { return ZumbraAdModule::getInstance()->createSelfAd(); }
void GameFlow::showSelfAd() { ZumbraAdModule::getInstance()->showSelfAd(); }
void GameFlow::hideSelfAd() { ZumbraAdModule::getInstance()->hideSelfAd(); }
void GameFlow::showNativeAd() { ZumbraAdModule::getInstance()->showNativeAd(); }
void GameFlow::hideNativeAd() { ZumbraAdModule::getInstance()->hideNativeAd(); }
void GameFlow::countAdPacing(std::string_view kind) { ZumbraAdModule::getInstance()->incrementCount(kind); }
// Called as the app goes to the background, after the game state and the notifications have been
// dealt with.
void GameFlow::saveAdCounts() { ZumbraAdModule::getInstance()->saveCount(); }

// ---- sharing -------------------------------------------------------------------

void GameFlow::initShareBridges() {
    // Runs at launch before the first scene is created, so no screen can ask to share ahead of it.
    NativeLauncher::initFacebook();
    NativeLauncher::initTwitter();
}
void GameFlow::tweetText(engine::Node* popup, const std::string& text, std::string_view kind) {
    NativeLauncher::tweetText(popup, text, std::string(kind));
}
void GameFlow::saveImage(const std::string& path) { NativeLauncher::saveImage(path); }
