#include "game/album/AlbumRoutes.h"

#include <set>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionFade.h"
#include "game/album/AlbumConfig.h"
#include "game/room/MainScene.h"
#include "game/script/SpecialScene.h"
#include "game/share/NativeLauncher.h"

namespace {

/// A service asked for by a tap: one line each time.
void missingCall(std::string_view call) {
    engine::logInfo(std::string("Album: ") + std::string(call) + " is not built yet; the call does nothing");
}

/// A service called on every entry of a screen: one line per process.
void missingService(std::string_view call) {
    static std::set<std::string, std::less<>> reported;
    if (reported.count(call)) return;
    reported.emplace(call);
    missingCall(call);
}

} // namespace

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
    routes.createSelfAd = []() -> engine::Node* {
        missingService("ZumbraAdModule::createSelfAd");
        return nullptr;
    };
    routes.showSelfAd = [] { missingService("ZumbraAdModule::showSelfAd"); };
    routes.hideSelfAd = [] { missingService("ZumbraAdModule::hideSelfAd"); };
    routes.incrementCount = [](std::string_view) { missingService("ZumbraAdModule::incrementCount"); };
    routes.showVideo = [] { missingCall("ZumbraAdModule::showVideo"); };
    return routes;
}

engine::Scene* AlbumRoutes::createRoom() {
    engine::Scene* room = get().newRoom ? get().newRoom() : nullptr;
    return room ? room : engine::Scene::create();
}

bool AlbumRoutes::pushSpecialScene(const std::string& mode, const std::string& file) {
    engine::Scene* scene = get().specialScene ? get().specialScene(mode, file) : nullptr;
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
