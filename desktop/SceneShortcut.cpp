/*
 * Turns a scene's name into a freshly built scene and hands it to the Director. The launch hook
 * runs the game's own launch first and then opens the requested scene; the static call does the
 * same for a game that is already running.
 */
#include "desktop/SceneShortcut.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "game/album/AlbumScene.h"
#include "game/album/ConfigScene.h"
#include "game/room/MainScene.h"
#include "game/script/MovieRecommendScene.h"
#include "game/script/SpecialScene.h"
#include "game/script/StoryScene.h"
#include "game/script/TalkScene.h"

namespace desktop {

namespace {

engine::Scene* sceneNamed(const std::string& name) {
    if (name == "room") return MainScene::createScene();
    if (name == "room-fever") {
        // The room with a fever starting as soon as it is on show (a window's busiest screen, to measure).
        engine::Scene* scene = MainScene::createScene();
        // The cast is unchecked: it relies on the MainScene being the first child of the scene
        // that createScene returns.
        static_cast<MainScene*>(scene->getChildren().front())->prepareFever(0);
        return scene;
    }
    if (name == "story") return StoryScene::createScene("STORY", "");
    if (name == "talk") return TalkScene::createScene();
    if (name == "movie") return MovieRecommendScene::createScene();
    if (name == "album") return AlbumScene::createScene();
    if (name == "settings") return ConfigScene::createScene();
    constexpr std::string_view special = "special:";
    // Searching from position 0 only matches a leading prefix, so "special:a.csv" opens the file
    // "a.csv".
    if (name.rfind(special, 0) == 0) return SpecialScene::createScene("LOGIN", name.substr(special.size()));
    return nullptr;
}

} // namespace

bool SceneShortcut::applicationDidFinishLaunching() {
    if (!game_.applicationDidFinishLaunching()) return false;
    // An unknown name is logged but still counts as a launch, so the game keeps its usual first
    // scene.
    if (!open(sceneName_)) engine::logError("--scene: no scene named '" + sceneName_ + "'; the game starts as usual");
    return true;
}

bool SceneShortcut::open(const std::string& name) {
    engine::Scene* scene = sceneNamed(name);
    if (!scene) return false;
    // A conversation is pushed over the room it returns to.
    if (name == "talk") {
        engine::Director::getInstance().pushScene(scene);
    } else {
        engine::Director::getInstance().replaceScene(scene);
    }
    return true;
}

} // namespace desktop
