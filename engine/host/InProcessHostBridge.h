#pragma once
// The bridge backend that lives in the process: host classes are C++
// handlers registered by class, method name and JNI signature. The desktop
// host and the tests use it. It checks arguments and results against the
// signature exactly as the JNI backend does, so game code behaves the same
// on both. A handler that throws counts as a host exception: logged, and the
// call gets the neutral result.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "engine/host/HostBridge.h"

namespace engine {

/// A host method: receives the arguments (already checked against the
/// signature) and returns its result (HostNull for a void method).
using HostMethodHandler = std::function<HostValue(std::span<const HostValue> arguments)>;

/// Handlers by method name and signature.
class HostMethodTable {
public:
    void set(std::string method, std::string signature, HostMethodHandler handler);
    /// A copy, so that a handler may replace itself while it runs; empty when missing.
    HostMethodHandler find(std::string_view method, std::string_view signature) const;

private:
    std::map<std::pair<std::string, std::string>, HostMethodHandler, std::less<>> handlers_;
};

/// A host object of the in-process backend, with its own instance methods.
class InProcessHostObject : public HostObject {
public:
    void registerMethod(std::string method, std::string signature, HostMethodHandler handler) {
        methods_.set(std::move(method), std::move(signature), std::move(handler));
    }
    const HostMethodTable& getMethods() const { return methods_; }

private:
    HostMethodTable methods_;
};

class InProcessHostBridge : public HostBridge {
public:
    /// Registers or replaces a static method of a host class.
    void registerStaticMethod(std::string className, std::string method, std::string signature,
                              HostMethodHandler handler);
    /// Removes the class with all its methods.
    void unregisterClass(std::string_view className);

    std::optional<HostValue> callStatic(std::string_view className, std::string_view method, std::string_view signature,
                                        std::span<const HostValue> arguments) override;
    std::optional<HostValue> callMethod(const HostObject& object, std::string_view method, std::string_view signature,
                                        std::span<const HostValue> arguments) override;
    bool hasStaticMethod(std::string_view className, std::string_view method, std::string_view signature) override;

private:
    std::optional<HostValue> invoke(const HostMethodHandler& handler, std::string_view className,
                                    std::string_view method, std::string_view signature,
                                    std::span<const HostValue> arguments);

    /// Looks `signature` up among the ones parsed before, parsing it the first time: a call made
    /// every second must not build its parameter list anew.
    const std::optional<HostSignature>& parsedSignature(std::string_view signature);

    std::map<std::string, HostMethodTable, std::less<>> classes_;
    /// Entries are never removed, so a reference to one stays valid without the lock.
    std::map<std::string, std::optional<HostSignature>, std::less<>> signatures_;
    std::mutex signaturesMutex_;
};

} // namespace engine
