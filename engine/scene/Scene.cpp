/*
 * Builds an autoreleased root node, sized once in init() from the Director's visible area.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

Scene* Scene::create() { return autoreleaseAfterInit(new Scene()); }

bool Scene::init() {
    setContentSize(Director::getInstance().getVisibleSize());
    return true;
}

} // namespace engine
