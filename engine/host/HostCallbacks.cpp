/*
 * Keeps one table of handlers keyed by class and method name, and delivers an incoming host call
 * by looking up that pair and running a copy of its handler.
 */
#include "engine/host/HostCallbacks.h"

#include "engine/base/Log.h"

namespace engine {

HostCallbacks& HostCallbacks::getInstance() {
    static HostCallbacks instance;
    return instance;
}

void HostCallbacks::setCallback(std::string className, std::string method, HostCallback callback) {
    std::pair key(std::move(className), std::move(method));
    if (callback) {
        callbacks_[std::move(key)] = std::move(callback);
    } else {
        // The key is still intact here, as only the other branch moves from it.
        callbacks_.erase(key);
    }
}

bool HostCallbacks::hasCallback(std::string_view className, std::string_view method) const {
    return callbacks_.contains(std::pair<std::string, std::string>(className, method));
}

void HostCallbacks::removeAll() { callbacks_.clear(); }

bool HostCallbacks::invoke(std::string_view className, std::string_view method, std::span<const HostValue> arguments) {
    auto found = callbacks_.find(std::pair<std::string, std::string>(className, method));
    if (found == callbacks_.end()) {
        logWarning("host callback " + std::string(className) + "." + std::string(method) + " has no handler; dropped");
        return false;
    }
    // The copy keeps the callable alive if the handler replaces or removes its own entry while
    // running.
    HostCallback callback = found->second;
    callback(arguments);
    return true;
}

} // namespace engine
