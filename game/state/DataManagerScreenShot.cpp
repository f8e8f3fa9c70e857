// The screen capture that the share layer posts.

#include <cmath>

#include "engine/scene/Director.h"
#include "game/state/DataManager.h"

// Renders the running scene into a texture the size of the visible area, in whole pixels, centred
// on that area, and keeps it in screenShot_.
void DataManager::setScreenShot() {
    engine::Director& director = engine::Director::getInstance();
    const engine::Size visible = director.getVisibleSize();
    const engine::Vec2 origin = director.getVisibleOrigin();
    engine::RenderTexture* capture = engine::RenderTexture::create(static_cast<int>(std::trunc(visible.width)),
                                                                   static_cast<int>(std::trunc(visible.height)));
    // Without a new texture, the earlier capture stays.
    if (!capture) return;
    capture->setAnchorPoint({0.5f, 0.5f});
    capture->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    // With no running scene, the unrendered texture is still kept.
    if (engine::Scene* scene = director.getRunningScene()) capture->render(*scene);
    screenShot_.reset(capture);
}
