#pragma once
// The bridge to the host application (the Java layer on a phone, the
// desktop host on a PC): static calls by class, method name and JNI
// signature, instance calls on host objects the bridge handed out.
//
// Every call looks the method up again; when the class or method cannot be
// found, the arguments do not fit the signature, or the host throws, the
// call is skipped and the caller gets the neutral result (nothing, false,
// an empty string, a null object). Class names are paths below the host
// package with '/' between parts ("AppActivity", "share/Twitter").
// Main thread only.

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/host/HostValue.h"

namespace engine {

class HostBridge {
public:
    virtual ~HostBridge() = default;

    /// Calls a static method; nothing when the call could not be made.
    virtual std::optional<HostValue> callStatic(std::string_view className, std::string_view method,
                                                std::string_view signature, std::span<const HostValue> arguments) = 0;
    /// Calls an instance method of `object`; nothing when the call could not be made.
    virtual std::optional<HostValue> callMethod(const HostObject& object, std::string_view method,
                                                std::string_view signature, std::span<const HostValue> arguments) = 0;
    /// Whether the static method can be found at this moment.
    virtual bool hasStaticMethod(std::string_view className, std::string_view method, std::string_view signature) = 0;

    /// The installed bridge; an empty in-process registry until a host installs one.
    /// Prefer the typed calls below: they keep the bridge alive while it runs.
    static HostBridge& get();
    /// Installs `bridge`; null restores an empty in-process registry.
    static void install(std::shared_ptr<HostBridge> bridge);

    // Typed calls on the installed bridge, each with its neutral result.
    static void callStaticVoid(std::string_view className, std::string_view method, std::string_view signature,
                               std::initializer_list<HostValue> arguments = {});
    static bool callStaticBool(std::string_view className, std::string_view method, std::string_view signature,
                               std::initializer_list<HostValue> arguments = {});
    static std::string callStaticString(std::string_view className, std::string_view method, std::string_view signature,
                                        std::initializer_list<HostValue> arguments = {});
    static HostObjectPtr callStaticObject(std::string_view className, std::string_view method,
                                          std::string_view signature, std::initializer_list<HostValue> arguments = {});
    /// Instance calls; skipped for a null object.
    static void callVoid(const HostObjectPtr& object, std::string_view method, std::string_view signature,
                         std::initializer_list<HostValue> arguments = {});
    static bool callBool(const HostObjectPtr& object, std::string_view method, std::string_view signature,
                         std::initializer_list<HostValue> arguments = {});

protected:
    /// One log line per method that is missing, the first time only: a host
    /// without (say) ad networks would otherwise repeat it on every call.
    static void reportMissing(std::string_view className, std::string_view method, std::string_view signature);
    /// One log line for a call whose arguments or result break its signature.
    static void reportMisuse(std::string_view className, std::string_view method, std::string_view signature,
                             std::string_view problem);
};

} // namespace engine
