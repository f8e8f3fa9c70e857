/*
 * Builds the label that frames are charged to, from the scene tree as it stands at the call. A
 * scene change or a missing scene gives a fixed label; otherwise it is the class of the screen
 * node, followed by the top popup and an ad marker when present. Equal labels mean the same screen
 * to the caller, so their wording must stay stable.
 */
#include "tools/gameperf/ScreenOnShow.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeindex>
#include <unordered_map>

#include "desktop/autoplay/AutoplayBot.h"
#include "engine/scene/Director.h"
#include "engine/ui/ModalLayer.h"

namespace gameperf {
namespace {

/// The class of `node` as the code names it (a screen's own name, where the engine would only say "Layer").
const std::string& className(const engine::Node& node) {
    // Each class is demangled once; the returned references stay valid because the map does not
    // move its elements when it grows.
    static std::unordered_map<std::type_index, std::string> names;
    const std::type_index type(typeid(node));
    auto known = names.find(type);
    if (known != names.end()) return known->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler's buffer comes from malloc, and freeing null after a failure is harmless.
    std::free(demangled);
    return names.emplace(type, std::move(name)).first->second;
}

/// The last visible popup in drawing order below `node`: the one on top.
const engine::ModalLayer* topPopup(const engine::Node& node) {
    const engine::ModalLayer* found = nullptr;
    for (const engine::Node* child : node.getChildren()) {
        // Skipping a hidden node skips its whole subtree, so a popup inside it does not count.
        if (!child->isVisible()) continue;
        if (auto* popup = dynamic_cast<const engine::ModalLayer*>(child)) found = popup;
        // Later finds replace earlier ones: a popup inside a popup wins over its parent, and a
        // later sibling over both.
        if (const engine::ModalLayer* deeper = topPopup(*child)) found = deeper;
    }
    return found;
}

} // namespace

std::string screenOnShow() {
    engine::Director& director = engine::Director::getInstance();
    if (director.isInTransition()) return "scene change";
    engine::Scene* running = director.getRunningScene();
    if (!running) return "no scene";
    const engine::Node* screen = nullptr;
    // The ad stage may sit among the scene's children, so the first child with another name is
    // taken as the screen.
    for (const engine::Node* child : running->getChildren())
        if (child->getName() != autoplay::AutoplayBot::kAdStageName) {
            screen = child;
            break;
        }
    if (!screen) return className(*running);
    std::string name = className(*screen);
    if (const engine::ModalLayer* popup = topPopup(*screen)) name += " + " + className(*popup);
    if (running->findNode(autoplay::AutoplayBot::kAdOverlayPath)) name += " + ad";
    return name;
}

} // namespace gameperf
