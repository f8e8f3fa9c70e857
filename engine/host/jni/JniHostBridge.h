#pragma once
// The bridge backend for a Java host (Android, or a JVM on a PC): every call
// finds the class and the method again through JNI, converts the arguments
// (strings as real UTF-16, so emoji survive), calls, and deletes every
// local reference it made. A Java exception is cleared, logged and treated
// as a missing method.

#include <jni.h>

#include <string>

#include "engine/host/HostBridge.h"
#include "engine/host/jni/JniConfig.h"

namespace engine {

/// A Java object handed out by the bridge, held as a global reference.
class JniHostObject : public HostObject {
public:
    JniHostObject(JavaVM* vm, jobject globalReference) : vm_(vm), object_(globalReference) {}
    ~JniHostObject() override;
    jobject get() const { return object_; }

private:
    JavaVM* vm_;
    jobject object_;
};

class JniHostBridge : public HostBridge {
public:
    /// `vm` outlives the bridge. Classes are looked up below `packagePath`
    /// ("org/pomeline/host"); through `classLoader` when one is given (needed
    /// on threads the JVM did not start, whose FindClass sees only system
    /// classes), else with FindClass.
    explicit JniHostBridge(JavaVM* vm, std::string packagePath = POMELINE_HOST_PACKAGE_PATH,
                           jobject classLoader = nullptr);
    ~JniHostBridge() override;
    JniHostBridge(const JniHostBridge&) = delete;
    JniHostBridge& operator=(const JniHostBridge&) = delete;

    std::optional<HostValue> callStatic(std::string_view className, std::string_view method, std::string_view signature,
                                        std::span<const HostValue> arguments) override;
    std::optional<HostValue> callMethod(const HostObject& object, std::string_view method, std::string_view signature,
                                        std::span<const HostValue> arguments) override;
    bool hasStaticMethod(std::string_view className, std::string_view method, std::string_view signature) override;

    /// The Java name of a native thread the bridge attaches to make a call; it is
    /// detached again when it exits.
    static constexpr const char* kAttachedThreadName = "pomeline native thread";

    /// The library was loaded by a JVM: installs a bridge over `vm` that
    /// finds classes through the loading thread's context class loader.
    static void onLibraryLoaded(JavaVM* vm);

private:
    struct Call;

    JNIEnv* getEnv() const;
    jclass findClass(JNIEnv* env, std::string_view className) const;
    std::optional<HostValue> run(Call& call);

    JavaVM* vm_;
    std::string packagePath_;
    jobject classLoader_ = nullptr;
};

} // namespace engine
