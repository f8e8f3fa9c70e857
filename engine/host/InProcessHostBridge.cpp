/*
 * Answers host calls from C++ handlers kept in maps. Static calls find their handler by class
 * name, instance calls in the object's own table, and both pass it on, possibly empty, to invoke.
 * There the signature is parsed or taken from the cache, the arguments are checked, the handler
 * runs and its result is checked. A step that fails is logged and yields nullopt, which the typed
 * calls in HostBridge turn into neutral results.
 */
#include "engine/host/InProcessHostBridge.h"

#include <exception>

#include "engine/base/Log.h"

namespace engine {

void HostMethodTable::set(std::string method, std::string signature, HostMethodHandler handler) {
    handlers_[{std::move(method), std::move(signature)}] = std::move(handler);
}

HostMethodHandler HostMethodTable::find(std::string_view method, std::string_view signature) const {
    // Both strings must match exactly, so overloads such as "(I)V" and "(Z)V" of one method are
    // separate entries.
    auto found = handlers_.find(std::pair<std::string, std::string>(method, signature));
    return found == handlers_.end() ? HostMethodHandler() : found->second;
}

void InProcessHostBridge::registerStaticMethod(std::string className, std::string method, std::string signature,
                                               HostMethodHandler handler) {
    classes_[std::move(className)].set(std::move(method), std::move(signature), std::move(handler));
}

void InProcessHostBridge::unregisterClass(std::string_view className) {
    auto found = classes_.find(className);
    if (found != classes_.end()) classes_.erase(found);
}

bool InProcessHostBridge::hasStaticMethod(std::string_view className, std::string_view method,
                                          std::string_view signature) {
    auto found = classes_.find(className);
    // The handler itself is tested, so a method registered with an empty function counts as not
    // found.
    return found != classes_.end() && found->second.find(method, signature);
}

std::optional<HostValue> InProcessHostBridge::callStatic(std::string_view className, std::string_view method,
                                                         std::string_view signature,
                                                         std::span<const HostValue> arguments) {
    auto found = classes_.find(className);
    // The local copy keeps the handler alive even if it unregisters its own class while running.
    HostMethodHandler handler = found == classes_.end() ? HostMethodHandler() : found->second.find(method, signature);
    return invoke(handler, className, method, signature, arguments);
}

std::optional<HostValue> InProcessHostBridge::callMethod(const HostObject& object, std::string_view method,
                                                         std::string_view signature,
                                                         std::span<const HostValue> arguments) {
    // An object that is not an InProcessHostObject gives null here, then an empty handler, and
    // invoke reports the method as missing.
    const auto* local = dynamic_cast<const InProcessHostObject*>(&object);
    HostMethodHandler handler = local ? local->getMethods().find(method, signature) : HostMethodHandler();
    return invoke(handler, "(object)", method, signature, arguments);
}

const std::optional<HostSignature>& InProcessHostBridge::parsedSignature(std::string_view signature) {
    std::lock_guard lock(signaturesMutex_);
    if (auto found = signatures_.find(signature); found != signatures_.end()) return found->second;
    // A signature that fails to parse is stored too, as nullopt, so it is not parsed again. Map
    // nodes stay put on insertion, which keeps references returned earlier valid.
    return signatures_.emplace(std::string(signature), HostSignature::parse(signature)).first->second;
}

std::optional<HostValue> InProcessHostBridge::invoke(const HostMethodHandler& handler, std::string_view className,
                                                     std::string_view method, std::string_view signature,
                                                     std::span<const HostValue> arguments) {
    const std::optional<HostSignature>& parsed = parsedSignature(signature);
    if (!parsed) {
        reportMisuse(className, method, signature, "signature outside the host contract");
        return std::nullopt;
    }
    // Checked before the handler, so passing a string to "(I)V" is logged as misuse even when no
    // such method is registered.
    if (!parsed->accepts(arguments)) {
        reportMisuse(className, method, signature, "arguments do not fit the signature");
        return std::nullopt;
    }
    if (!handler) {
        reportMissing(className, method, signature);
        return std::nullopt;
    }
    HostValue result;
    try {
        result = handler(arguments);
    } catch (const std::exception& error) {
        logError("host: " + std::string(className) + "." + std::string(method) + " threw (" + error.what() +
                 "); treated as missing");
        return std::nullopt;
    }
    if (!parsed->returns(result)) {
        reportMisuse(className, method, signature, "the host returned a value of another kind");
        return std::nullopt;
    }
    return result;
}

} // namespace engine
