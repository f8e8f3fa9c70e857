/*
 * Free functions that open the room's other screens and pass advertising calls on to the ad
 * singletons. Scene changes wrap the target in a white fade and go to the Director, while popups
 * and layers are created and attached to the node the caller passes in. Nothing is stored here:
 * once attached, a layer belongs to the scene tree. A layer whose create() returns null is skipped
 * silently, which leaves the room as it was.
 */
#include "game/room/RoomLinks.h"

#include <string>
#include <string_view>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/TransitionFade.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/plugin/ZumbraAdModule.h"
#include "game/ads/ZumbraAdModule.h"
#include "game/album/AlbumScene.h"
#include "game/album/ConfigScene.h"
#include "game/album/MovieFinishPopupLayer.h"
#include "game/album/MoviePopupLayer.h"
#include "game/album/ReviewPopupLayer.h"
#include "game/room/RoomConfig.h"
#include "game/room/SecondRoundLayer.h"
#include "game/room/TutorialLayer.h"
#include "game/script/StoryScene.h"
#include "game/script/TalkScene.h"
#include "game/share/ShareLayer.h"
#include "game/state/DataManager.h"

namespace room_links {

void replaceWithStory() {
    engine::Director::getInstance().replaceScene(engine::TransitionFade::create(
        room_config::kFadeSeconds, StoryScene::createScene("STORY", ""), engine::Color3B{255, 255, 255}));
}
// Pushing keeps the room on the scene stack under the talk scene, whereas the replace functions
// give it up. The result is true on every call.
bool pushTalk() {
    engine::Director::getInstance().pushScene(engine::TransitionFade::create(
        room_config::kFadeSeconds, TalkScene::createScene(), engine::Color3B{255, 255, 255}));
    return true;
}
void replaceWithAlbum() {
    engine::Scene* album = AlbumScene::createScene();
    // Checked before the fade is built, so a failed album leaves the room running and no
    // transition starts.
    if (!album) return;
    engine::Director::getInstance().replaceScene(
        engine::TransitionFade::create(room_config::kFadeSeconds, album, engine::Color3B{255, 255, 255}));
}
void replaceWithConfig() {
    engine::Scene* config = ConfigScene::createScene();
    if (!config) return;
    engine::Director::getInstance().replaceScene(
        engine::TransitionFade::create(room_config::kFadeSeconds, config, engine::Color3B{255, 255, 255}));
}
// The screenshot is requested before the share layer is created, so the layer is not yet part of
// the view at that moment. A null view skips the screenshot too.
void openShareLayer(engine::Node* mainView) {
    if (!mainView) return;
    DataManager::getInstance().setScreenShot();
    if (ShareLayer* layer = ShareLayer::create()) mainView->addChild(layer, room_config::kOverlayZOrder);
}
void openMoviePopup(engine::Node* mainView) {
    // With a null view the popup is not even created, so one check covers both a missing view and
    // a failed create().
    MoviePopupLayer* popup = mainView ? MoviePopupLayer::create() : nullptr;
    if (!popup) return;
    popup->setName("MoviePopup");
    // Line and face are set while the popup is still detached, so it is already filled in when it
    // joins the view.
    popup->setLine();
    popup->setSdSmile();
    mainView->addChild(popup, room_config::kOverlayZOrder);
}
// Expects a non-null scene. Adding the layer to a running scene triggers its onEnter(), which
// shows the current step and removes earlier tutorial layers still waiting on the same parent.
void addTutorialLayer(engine::Node* scene) {
    if (TutorialLayer* layer = TutorialLayer::create()) scene->addChild(layer, room_config::kOverlayZOrder);
}
void addReviewPopup(engine::Node* scene) {
    // The popup variable stays null for a null scene as well as for a failed create(), and in both
    // cases nothing is added.
    if (ReviewPopupLayer* popup = scene ? ReviewPopupLayer::create() : nullptr)
        scene->addChild(popup, room_config::kOverlayZOrder);
}
void addSecondRoundLayer(engine::Node* scene) {
    if (SecondRoundLayer* layer = SecondRoundLayer::create()) scene->addChild(layer, room_config::kOverlayZOrder);
}
void addMovieFinishPopup(engine::Node* scene) {
    if (MovieFinishPopupLayer* popup = scene ? MovieFinishPopupLayer::create() : nullptr)
        scene->addChild(popup, room_config::kOverlayZOrder);
}

bool isMovieReady() { return ZumbraAdModule::getInstance()->getMovieReady(); }
void showBannerBottom() { ZumbraAdModule::getInstance()->showBannerBottom(); }
void showInterstitial() { ZumbraAdModule::getInstance()->showInterstitial(); }
// Two classes share a name here: the global ZumbraAdModule is the singleton that takes the calls,
// and plugin::ZumbraAdModule is the node it returns. The node is created and attached first, then
// hidden through the singleton. A null scene returns before the ad is created.
void addHiddenSelfAd(engine::Node* scene) {
    if (!scene) return;
    plugin::ZumbraAdModule* view = ZumbraAdModule::getInstance()->createSelfAd();
    scene->addChild(view);
    ZumbraAdModule::getInstance()->hideSelfAd();
}
void hideSelfAd() { ZumbraAdModule::getInstance()->hideSelfAd(); }
void showNativeAd() { ZumbraAdModule::getInstance()->showNativeAd(); }
void hideNativeAd() { ZumbraAdModule::getInstance()->hideNativeAd(); }
void showVideo() { ZumbraAdModule::getInstance()->showVideo(); }
// Goes through AdMobManager, unlike showInterstitial(), which asks ZumbraAdModule.
void showIdleInterstitial() { AdMobManager::getInstance().showInterstitialAd(); }

} // namespace room_links
