#include "desktop/SceneShortcut.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "game/script/StoryScene.h"

namespace desktop {

namespace {

engine::Scene* sceneNamed(const std::string& name) {
    if (name == "story") return StoryScene::createScene("STORY", "");
    return nullptr;
}

} // namespace

bool SceneShortcut::applicationDidFinishLaunching() {
    if (!game_.applicationDidFinishLaunching()) return false;
    engine::Scene* scene = sceneNamed(sceneName_);
    if (!scene) {
        engine::logError("--scene: no script scene named '" + sceneName_ + "'; the game starts as usual");
        return true;
    }
    engine::Director::getInstance().replaceScene(scene);
    return true;
}

} // namespace desktop
