/*
 * Gives a node the director's visible size and origin once, in init(); later resolution changes do
 * not resize it.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"

namespace engine {

Layer* Layer::create() { return autoreleaseAfterInit(new Layer()); }

bool Layer::init() {
    const Director& director = Director::getInstance();
    setContentSize(director.getVisibleSize());
    setPosition(director.getVisibleOrigin());
    return true;
}

} // namespace engine
