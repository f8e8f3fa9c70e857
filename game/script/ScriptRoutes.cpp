#include "game/script/ScriptRoutes.h"

#include "game/ads/ZumbraAdModule.h"
#include "game/room/MainScene.h"
#include "game/room/RoomConfig.h"
#include "game/room/TutorialLayer.h"
#include "game/state/DataManager.h"

ScriptRoutes& ScriptRoutes::get() {
    static ScriptRoutes routes = defaults();
    return routes;
}

ScriptRoutes ScriptRoutes::defaults() {
    ScriptRoutes routes;
    routes.newRoom = [] { return MainScene::createScene(); };
    // Only the step meant for the story's choices: the opening chapter has a
    // choice too, and a layer there would play the room's first steps over the
    // story and leave the room without the layer it waits for.
    routes.tutorialOverlay = [] {
        const bool storyStep = DataManager::getInstance().getTutorialNum() == room_config::kTutorialStoryStep;
        return static_cast<engine::Node*>(storyStep ? TutorialLayer::create() : nullptr);
    };
    routes.countAdPacing = [](std::string_view kind) { ZumbraAdModule::getInstance()->incrementCount(kind); };
    routes.rewardedVideoReady = [] { return ZumbraAdModule::getInstance()->getMovieReady(); };
    return routes;
}

engine::Scene* ScriptRoutes::createRoom() {
    engine::Scene* room = get().newRoom ? get().newRoom() : nullptr;
    return room ? room : engine::Scene::create();
}

engine::Node* ScriptRoutes::createTutorialOverlay() {
    return get().tutorialOverlay ? get().tutorialOverlay() : nullptr;
}

void ScriptRoutes::countPacing(std::string_view kind) {
    if (get().countAdPacing) get().countAdPacing(kind);
}

bool ScriptRoutes::isRewardedVideoReady() { return get().rewardedVideoReady && get().rewardedVideoReady(); }
