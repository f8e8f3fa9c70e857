#include "engine/host/HostBridge.h"

#include <mutex>
#include <set>
#include <string>
#include <tuple>

#include "engine/base/Log.h"
#include "engine/host/InProcessHostBridge.h"

namespace engine {
namespace {

// Starts with an in-process registry, so the pointer is never null and callers need no check;
// install keeps that true by replacing null with a fresh registry.
std::shared_ptr<HostBridge>& installedBridge() {
    static std::shared_ptr<HostBridge> bridge = std::make_shared<InProcessHostBridge>();
    return bridge;
}

// The typed calls hold the bridge for the length of the call: a host may
// install a new bridge from inside a call (a Java class that loads the
// library in its static initialiser), which must not free the running one.
std::shared_ptr<HostBridge> current() { return installedBridge(); }

// The span only points at the caller's list, whose storage lasts until the calling statement ends,
// so a bridge must not keep it after returning.
std::span<const HostValue> asSpan(std::initializer_list<HostValue> arguments) {
    return {arguments.begin(), arguments.size()};
}

// A reply of another type counts as no reply: a string returned to callStaticBool reads as false.
// T is deduced from the neutral value, so callers spell its exact type.
template <class T> T resultOr(const std::optional<HostValue>& result, T neutral) {
    if (!result) return neutral;
    if (const T* value = std::get_if<T>(&*result)) return *value;
    return neutral;
}

// Yields, for example, "AppActivity.getCurrentLanguage ()Ljava/lang/String;".
std::string describe(std::string_view className, std::string_view method, std::string_view signature) {
    std::string text(className);
    text += '.';
    text += method;
    text += ' ';
    text += signature;
    return text;
}

} // namespace

HostBridge& HostBridge::get() { return *installedBridge(); }

void HostBridge::install(std::shared_ptr<HostBridge> bridge) {
    installedBridge() = bridge ? std::move(bridge) : std::make_shared<InProcessHostBridge>();
}

void HostBridge::callStaticVoid(std::string_view className, std::string_view method, std::string_view signature,
                                std::initializer_list<HostValue> arguments) {
    // The temporary pointer from current() lives to the end of this statement, which keeps the
    // bridge alive until the call returns.
    current()->callStatic(className, method, signature, asSpan(arguments));
}

bool HostBridge::callStaticBool(std::string_view className, std::string_view method, std::string_view signature,
                                std::initializer_list<HostValue> arguments) {
    return resultOr(current()->callStatic(className, method, signature, asSpan(arguments)), false);
}

std::string HostBridge::callStaticString(std::string_view className, std::string_view method,
                                         std::string_view signature, std::initializer_list<HostValue> arguments) {
    return resultOr(current()->callStatic(className, method, signature, asSpan(arguments)), std::string());
}

HostObjectPtr HostBridge::callStaticObject(std::string_view className, std::string_view method,
                                           std::string_view signature, std::initializer_list<HostValue> arguments) {
    return resultOr(current()->callStatic(className, method, signature, asSpan(arguments)), HostObjectPtr());
}

void HostBridge::callVoid(const HostObjectPtr& object, std::string_view method, std::string_view signature,
                          std::initializer_list<HostValue> arguments) {
    if (object) current()->callMethod(*object, method, signature, asSpan(arguments));
}

bool HostBridge::callBool(const HostObjectPtr& object, std::string_view method, std::string_view signature,
                          std::initializer_list<HostValue> arguments) {
    // Returns early because the object is dereferenced below; a null object therefore never
    // reaches the bridge.
    if (!object) return false;
    return resultOr(current()->callMethod(*object, method, signature, asSpan(arguments)), false);
}

namespace {

using CallKey = std::tuple<std::string, std::string, std::string>;
using CallView = std::tuple<std::string_view, std::string_view, std::string_view>;

// Orders kept calls and looked-up views alike (element by element, as views), so a lookup builds no
// strings; std::less<> would need a mixed tuple comparison that not every standard library offers.
struct CallOrder {
    using is_transparent = void;
    static CallView view(const CallKey& key) { return {std::get<0>(key), std::get<1>(key), std::get<2>(key)}; }
    static CallView view(const CallView& call) { return call; }
    template <class A, class B> bool operator()(const A& a, const B& b) const { return view(a) < view(b); }
};

} // namespace

void HostBridge::reportMissing(std::string_view className, std::string_view method, std::string_view signature) {
    static std::mutex mutex;
    // Looked up by views: a missing method called every second builds nothing once it was reported.
    static std::set<CallKey, CallOrder> reported;
    const CallView call{className, method, signature};
    std::lock_guard lock(mutex);
    if (reported.contains(call)) return;
    reported.emplace(className, method, signature);
    logWarning("host: " + describe(className, method, signature) + " not found; the call is skipped");
}

// Unlike reportMissing, this keeps no memory of earlier reports, so repeated misuse is logged each
// time.
void HostBridge::reportMisuse(std::string_view className, std::string_view method, std::string_view signature,
                              std::string_view problem) {
    logError("host: " + describe(className, method, signature) + ": " + std::string(problem) + "; the call is skipped");
}

} // namespace engine
