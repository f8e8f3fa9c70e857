/*
 * Connects the album screens to the game's services through a table of replaceable functions. The
 * table is filled from defaults() at the first get(), and the static shorthands look it up at each
 * call, so a route replaced later takes effect at once. An empty route makes a shorthand do
 * nothing or return null or false, except for the room, which falls back to an empty scene.
 */
#include "game/album/AlbumRoutes.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionFade.h"
#include "game/ads/plugin/ZumbraAdModule.h"
#include "game/ads/ZumbraAdModule.h"
#include "game/album/AlbumConfig.h"
#include "game/room/MainScene.h"
#include "game/script/SpecialScene.h"
#include "game/share/NativeLauncher.h"

AlbumRoutes& AlbumRoutes::get() {
    static AlbumRoutes routes = defaults();
    return routes;
}

AlbumRoutes AlbumRoutes::defaults() {
    AlbumRoutes routes;
    routes.newRoom = [] { return MainScene::createScene(); };
    routes.specialScene = [](const std::string& mode, const std::string& file) {
        return SpecialScene::createScene(mode, file);
    };
    routes.tweetText = [](engine::Node* popup, const std::string& text, std::string_view kind) {
        NativeLauncher::tweetText(popup, text, std::string(kind));
    };
    routes.saveImage = [](const std::string& path) { NativeLauncher::saveImage(path); };
    // Outside namespace plugin the bare name means the class from game/ads/ZumbraAdModule.h, not
    // plugin::ZumbraAdModule.
    routes.createSelfAd = []() -> engine::Node* { return ZumbraAdModule::getInstance()->createSelfAd(); };
    routes.showSelfAd = [] { ZumbraAdModule::getInstance()->showSelfAd(); };
    routes.hideSelfAd = [] { ZumbraAdModule::getInstance()->hideSelfAd(); };
    routes.incrementCount = [](std::string_view kind) { ZumbraAdModule::getInstance()->incrementCount(kind); };
    routes.showVideo = [] { ZumbraAdModule::getInstance()->showVideo(); };
    return routes;
}

engine::Scene* AlbumRoutes::createRoom() {
    engine::Scene* room = get().newRoom ? get().newRoom() : nullptr;
    // Callers wrap the result in a transition without checking it, so a missing or failed route
    // yields an empty scene instead of null.
    return room ? room : engine::Scene::create();
}

bool AlbumRoutes::pushSpecialScene(const std::string& mode, const std::string& file) {
    engine::Scene* scene = get().specialScene ? get().specialScene(mode, file) : nullptr;
    // Checked before the transition is built, so that a missing scene leaves the current one in
    // place and the caller learns of it.
    if (!scene) return false;
    engine::Director::getInstance().pushScene(
        engine::TransitionFade::create(album_config::kSceneFadeSeconds, scene, engine::Color3B{255, 255, 255}));
    return true;
}

void AlbumRoutes::tweet(engine::Node* popup, const std::string& text, std::string_view kind) {
    if (get().tweetText) get().tweetText(popup, text, kind);
}
void AlbumRoutes::save(const std::string& path) {
    if (get().saveImage) get().saveImage(path);
}
engine::Node* AlbumRoutes::selfAd() { return get().createSelfAd ? get().createSelfAd() : nullptr; }
void AlbumRoutes::showAd() {
    if (get().showSelfAd) get().showSelfAd();
}
void AlbumRoutes::hideAd() {
    if (get().hideSelfAd) get().hideSelfAd();
}
void AlbumRoutes::countPacing(std::string_view kind) {
    if (get().incrementCount) get().incrementCount(kind);
}
void AlbumRoutes::startVideo() {
    if (get().showVideo) get().showVideo();
}
