/*
 * Forwards the state of an engine node to a host view object through HostBridge. create() yields a
 * node without a host object; initWithSetting() makes that object, and the later calls are
 * addressed to it. Visibility, pause and resume are applied to the node and then to the host,
 * while position goes to the host alone. On destruction the node notifies whoever registered a
 * callback, so that plain pointers to it can be dropped.
 */
#include "game/ads/plugin/ZumbraAdModule.h"

#include "engine/host/HostBridge.h"
#include "game/ads/plugin/HostModuleSignatures.h"
#include "game/app/HostClasses.h"

namespace plugin {

ZumbraAdModule* ZumbraAdModule::create() {
    auto* node = new ZumbraAdModule();
    node->autorelease();
    return node;
}

ZumbraAdModule::~ZumbraAdModule() {
    // Runs while the node is already being destroyed, so the callback should use the pointer for
    // comparison and not keep it.
    if (onDestroyed_) onDestroyed_(this);
}

std::string ZumbraAdModule::CLASS_NAME() { return std::string(host_class::kHostZumbraAdModule); }

bool ZumbraAdModule::initWithSetting(const std::string& name, const std::string& secondName, engine::Rect rectangle,
                                     int kind, bool adView) {
    // The two factories take different arguments, and each signature has to match its list: two
    // strings and two floats for the ad view, one string and one int for the self ad.
    if (adView) {
        host_ =
            engine::HostBridge::callStaticObject(CLASS_NAME(), "createAdView", host_module_signatures::createAdView(),
                                                 {name, secondName, rectangle.size.width, rectangle.size.height});
    } else {
        host_ = engine::HostBridge::callStaticObject(CLASS_NAME(), "createZumbraAd",
                                                     host_module_signatures::createZumbraAd(), {name, kind});
    }
    // Has to follow the creation above, because the placement is sent to host_. The result below
    // is true in either case and does not tell whether a host object was made.
    setPosition(rectangle.origin, {0, 0});
    return true;
}

// Sends four floats to the host and leaves the node's own engine position unchanged. It also hides
// the setPosition overloads inherited from Node for callers that hold this type.
void ZumbraAdModule::setPosition(engine::Vec2 position, engine::Vec2 anchor) {
    engine::HostBridge::callVoid(host_, "setPosition", "(FFFF)V", {position.x, position.y, anchor.x, anchor.y});
}

void ZumbraAdModule::setVisible(bool visible) {
    // The base call keeps the node's own visible flag in step with the host view.
    Node::setVisible(visible);
    engine::HostBridge::callVoid(host_, "setVisible", "(Z)V", {visible});
}

void ZumbraAdModule::pause() {
    Node::pause();
    engine::HostBridge::callVoid(host_, "pause", "()V");
}

void ZumbraAdModule::resume() {
    Node::resume();
    engine::HostBridge::callVoid(host_, "resume", "()V");
}

void ZumbraAdModule::load() { engine::HostBridge::callVoid(host_, "load", "()V"); }

void ZumbraAdModule::setDebugMode(bool debug) { engine::HostBridge::callVoid(host_, "setDebugMode", "(Z)V", {debug}); }

} // namespace plugin
