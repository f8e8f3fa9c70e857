/*
 * Carries a call from engine values into Java and the answer back. callStatic and callMethod each
 * fill a Call and hand it to run, which checks signature and arguments before touching Java, gets
 * an environment for the thread, opens a local frame, resolves class and method, converts the
 * arguments, calls, and converts the result. Failures in run pass through takeException before it
 * returns, because few JNI functions may be called while an exception is pending. What must
 * outlive the frame, the class loader and returned objects, is held as global references.
 */
#include "engine/host/jni/JniHostBridge.h"

#include <pthread.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/host/TextEncoding.h"

namespace engine {
namespace {

// Every local reference made during one call goes when the frame is popped:
// the class, the argument strings, the result before it is converted.
class LocalFrame {
public:
    // PushLocalFrame returns 0 on success; otherwise it leaves an OutOfMemoryError pending, which
    // the users of isPushed clear. The result is remembered because popping a frame that was never
    // pushed would release the caller's references.
    LocalFrame(JNIEnv* env, jint capacity) : env_(env), pushed_(env->PushLocalFrame(capacity) == 0) {}
    ~LocalFrame() {
        if (pushed_) env_->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool isPushed() const { return pushed_; }

private:
    JNIEnv* env_;
    bool pushed_;
};

// The length counts UTF-16 units, not characters: "a" followed by one emoji is 3. The result is a
// local reference, so it needs an open frame; on failure it is null with an exception pending.
jstring toJava(JNIEnv* env, const std::string& text) {
    std::u16string utf16 = utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
}

// A null Java string becomes an empty one, so callers cannot tell the two apart. GetStringChars
// promises no terminator, hence the separate length, and the text is copied into `result` before
// the characters are released.
std::string fromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    const jchar* characters = env->GetStringChars(text, nullptr);
    if (!characters) return {};
    std::string result = utf16ToUtf8({reinterpret_cast<const char16_t*>(characters), static_cast<std::size_t>(length)});
    env->ReleaseStringChars(text, characters);
    return result;
}

// Clears a pending exception and describes it; nothing when none was pending.
std::optional<std::string> takeException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return std::nullopt;
    // The throwable must be fetched before the clear, which drops it, and the clear must precede
    // FindClass, which may not run with an exception pending.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string description = "a Java exception";
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID toString =
        throwable && !env->ExceptionCheck() ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    if (env->ExceptionCheck()) toString = nullptr;
    if (toString) {
        auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        if (!env->ExceptionCheck() && text) description = fromJava(env, text);
    }
    // Describing it may itself have thrown; the caller must find a clean slate.
    env->ExceptionClear();
    return description;
}

// A thread the bridge attached to the JVM is detached when it exits: the JVM
// keeps an attached thread's Java side until then (Android's runtime aborts
// when an attached thread exits). The key's value is the VM to detach from;
// threads the JVM started itself, or attached by others, never get one.
pthread_key_t attachedThreadKey() {
    // A function-local static is initialised once even when several threads arrive together, so
    // all threads share one key while each stores its own value under it.
    static const pthread_key_t key = [] {
        pthread_key_t made{};
        // pthreads runs this at thread exit only where the stored value is non-null, which is how
        // threads that never got a value are left alone.
        pthread_key_create(&made, [](void* vm) { static_cast<JavaVM*>(vm)->DetachCurrentThread(); });
        return made;
    }();
    return key;
}

JNIEnv* attachCurrentThread(JavaVM* vm) {
    // The group is null, so the JVM picks the default thread group. The cast is needed because the
    // name field is a plain char*.
    JavaVMAttachArgs arguments{JNI_VERSION_1_6, const_cast<char*>(JniHostBridge::kAttachedThreadName), nullptr};
    JNIEnv* env = nullptr;
#ifdef __ANDROID__
    // Android's jni.h declares the first parameter as JNIEnv**, a desktop JDK's as void**; hence
    // the two spellings of one call.
    if (vm->AttachCurrentThread(&env, &arguments) != JNI_OK) return nullptr;
#else
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &arguments) != JNI_OK) return nullptr;
#endif
    if (pthread_setspecific(attachedThreadKey(), vm) != 0) {
        // Without the key the thread would stay attached after it exits; better no call at all.
        vm->DetachCurrentThread();
        logError("host: cannot mark a thread for detaching; its host call is skipped");
        return nullptr;
    }
    return env;
}

} // namespace

// Uses only an environment the thread already has: on a thread unknown to the JVM nothing is
// attached and the reference is not deleted.
JniHostObject::~JniHostObject() {
    JNIEnv* env = nullptr;
    if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) env->DeleteGlobalRef(object_);
}

// The views and the span borrow from the caller of callStatic or callMethod, so a Call must not be
// kept beyond that call.
struct JniHostBridge::Call {
    std::string_view className; ///< for log lines; "(object)" for instance calls
    std::string_view method;
    std::string_view signature;
    std::span<const HostValue> arguments;
    jobject target = nullptr; ///< the instance, or null for a static call
};

JniHostBridge::JniHostBridge(JavaVM* vm, std::string packagePath, jobject classLoader)
    : vm_(vm), packagePath_(std::move(packagePath)) {
    JNIEnv* env = getEnv();
    // The loader arrives as a reference that may be local to this thread and frame; the global one
    // works on any thread until the destructor deletes it.
    if (env && classLoader) classLoader_ = env->NewGlobalRef(classLoader);
}

JniHostBridge::~JniHostBridge() {
    JNIEnv* env = nullptr;
    if (classLoader_ && vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) {
        env->DeleteGlobalRef(classLoader_);
    }
}

// Asking GetEnv first matters: a thread that is already attached gets its environment without the
// key being set, so the bridge won't detach a thread someone else attached.
JNIEnv* JniHostBridge::getEnv() const {
    JNIEnv* env = nullptr;
    if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
    return attachCurrentThread(vm_);
}

// For package "org/pomeline/host" and class "Clock", FindClass gets "org/pomeline/host/Clock" and
// a loader gets "org.pomeline.host.Clock". The class returned is a local reference in the caller's
// frame.
jclass JniHostBridge::findClass(JNIEnv* env, std::string_view className) const {
    std::string path = packagePath_ + "/" + std::string(className);
    if (!classLoader_) return env->FindClass(path.c_str());
    // A class loader wants the binary name, with dots.
    for (char& character : path) {
        if (character == '/') character = '.';
    }
    // Each step may leave an exception pending; the caller clears it.
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (!loaderClass || env->ExceptionCheck()) return nullptr;
    jmethodID loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (!loadClass || env->ExceptionCheck()) return nullptr;
    jstring name = toJava(env, path);
    if (!name || env->ExceptionCheck()) return nullptr;
    return static_cast<jclass>(env->CallObjectMethod(classLoader_, loadClass, name));
}

std::optional<HostValue> JniHostBridge::callStatic(std::string_view className, std::string_view method,
                                                   std::string_view signature, std::span<const HostValue> arguments) {
    // `target` keeps its null default, which is what makes run take the static branches.
    Call call{className, method, signature, arguments};
    return run(call);
}

std::optional<HostValue> JniHostBridge::callMethod(const HostObject& object, std::string_view method,
                                                   std::string_view signature, std::span<const HostValue> arguments) {
    // Only a JniHostObject carries a jobject; an object of another backend is refused here before
    // any JNI call is made.
    const auto* javaObject = dynamic_cast<const JniHostObject*>(&object);
    if (!javaObject) {
        reportMisuse("(object)", method, signature, "the object does not come from the Java host");
        return std::nullopt;
    }
    Call call{"(object)", method, signature, arguments, javaObject->get()};
    return run(call);
}

// Asks Java alone and does not parse the signature, so run may still refuse a call whose method
// exists. Looking up the ID also initialises the class, so its static initialiser can run here.
bool JniHostBridge::hasStaticMethod(std::string_view className, std::string_view method, std::string_view signature) {
    JNIEnv* env = getEnv();
    if (!env) return false;
    LocalFrame frame(env, 8);
    if (!frame.isPushed()) {
        takeException(env);
        return false;
    }
    jclass found = findClass(env, className);
    // takeException stands first so that it runs even when `found` is null; with the order
    // swapped, the short circuit would leave the exception pending.
    if (takeException(env) || !found) return false;
    jmethodID id = env->GetStaticMethodID(found, std::string(method).c_str(), std::string(signature).c_str());
    return !takeException(env) && id;
}

// Returns nullopt for any failure and HostNull for a void method that ran, so callers can tell
// "not done" from "done, nothing to return".
std::optional<HostValue> JniHostBridge::run(Call& call) {
    std::optional<HostSignature> parsed = HostSignature::parse(call.signature);
    if (!parsed) {
        reportMisuse(call.className, call.method, call.signature, "signature outside the host contract");
        return std::nullopt;
    }
    // This check guards the calls below: JNI does not compare the jvalue array with the method's
    // parameters, so a wrong count or type would be read as garbage.
    if (!parsed->accepts(call.arguments)) {
        reportMisuse(call.className, call.method, call.signature, "arguments do not fit the signature");
        return std::nullopt;
    }
    JNIEnv* env = getEnv();
    if (!env) {
        logError("host: no Java environment on this thread; " + std::string(call.method) + " skipped");
        return std::nullopt;
    }
    // One slot per argument covers the strings; the 8 more cover the class lookup, the result and
    // an exception's description. Three arguments ask for 11.
    LocalFrame frame(env, static_cast<jint>(call.arguments.size()) + 8);
    if (!frame.isPushed()) {
        takeException(env);
        logError("host: out of Java local references; " + std::string(call.method) + " skipped");
        return std::nullopt;
    }

    jclass owner = call.target ? env->GetObjectClass(call.target) : findClass(env, call.className);
    if (takeException(env) || !owner) {
        reportMissing(call.className, call.method, call.signature);
        return std::nullopt;
    }
    // JNI wants zero-terminated names and a string_view need not end in zero, so both are copied.
    std::string method(call.method);
    std::string signature(call.signature);
    jmethodID id = call.target ? env->GetMethodID(owner, method.c_str(), signature.c_str())
                               : env->GetStaticMethodID(owner, method.c_str(), signature.c_str());
    if (takeException(env) || !id) {
        reportMissing(call.className, call.method, call.signature);
        return std::nullopt;
    }

    // jvalue is a union, so the member written must match the parameter's type. The elements stay
    // in the argument order the signature gives.
    std::vector<jvalue> values(call.arguments.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const HostValue& argument = call.arguments[i];
        if (const bool* flag = std::get_if<bool>(&argument)) {
            values[i].z = *flag ? JNI_TRUE : JNI_FALSE;
        } else if (const int* number = std::get_if<int>(&argument)) {
            values[i].i = *number;
        } else if (const float* real = std::get_if<float>(&argument)) {
            values[i].f = *real;
        } else if (const std::string* text = std::get_if<std::string>(&argument)) {
            // The string stays alive through the call because `frame` is popped only when run
            // returns.
            values[i].l = toJava(env, *text);
            if (takeException(env)) {
                logError("host: cannot build a Java string for " + method + "; skipped");
                return std::nullopt;
            }
        } else if (const HostObjectPtr* object = std::get_if<HostObjectPtr>(&argument); object && *object) {
            const auto* javaObject = dynamic_cast<const JniHostObject*>(object->get());
            if (!javaObject) {
                reportMisuse(call.className, call.method, call.signature, "an argument is not a Java host object");
                return std::nullopt;
            }
            // Passes the global reference itself without a new one; the caller's argument keeps
            // the object alive during the call.
            values[i].l = javaObject->get();
        } else {
            // Reached by an empty object pointer as well as by HostNull; both arrive in Java as
            // null.
            values[i].l = nullptr;
        }
    }

    const jvalue* input = values.data();
    HostValue result = HostNull{};
    switch (parsed->result) {
    case HostType::Void:
        call.target ? env->CallVoidMethodA(call.target, id, input) : env->CallStaticVoidMethodA(owner, id, input);
        break;
    case HostType::Bool:
        result = (call.target ? env->CallBooleanMethodA(call.target, id, input)
                              : env->CallStaticBooleanMethodA(owner, id, input)) == JNI_TRUE;
        break;
    case HostType::Int:
        result = static_cast<int>(call.target ? env->CallIntMethodA(call.target, id, input)
                                              : env->CallStaticIntMethodA(owner, id, input));
        break;
    case HostType::Float:
        result = static_cast<float>(call.target ? env->CallFloatMethodA(call.target, id, input)
                                                : env->CallStaticFloatMethodA(owner, id, input));
        break;
    case HostType::String:
    case HostType::Object: {
        jobject returned = call.target ? env->CallObjectMethodA(call.target, id, input)
                                       : env->CallStaticObjectMethodA(owner, id, input);
        // After a throw the returned reference means nothing, so it is left alone; the exception
        // stays pending for the check after the switch, which serves every result type.
        if (env->ExceptionCheck()) break;
        if (parsed->result == HostType::String) {
            result = fromJava(env, static_cast<jstring>(returned));
        } else if (returned) {
            // The local reference dies with the frame, so the object gets a global one, which
            // JniHostObject deletes in its destructor.
            result = HostObjectPtr(std::make_shared<JniHostObject>(vm_, env->NewGlobalRef(returned)));
        } else {
            result = HostObjectPtr();
        }
        break;
    }
    }
    if (std::optional<std::string> thrown = takeException(env)) {
        logError("host: " + std::string(call.className) + "." + method + " threw " + *thrown + "; treated as missing");
        return std::nullopt;
    }
    return result;
}

void JniHostBridge::onLibraryLoaded(JavaVM* vm) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return;
    // Pops after install below has run, so `loader` is still valid when the constructor makes its
    // global reference.
    LocalFrame frame(env, 8);
    // The thread that loads the library sees the app's classes; later
    // threads may not, so its class loader is kept for every lookup.
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (takeException(env)) threadClass = nullptr;
    jmethodID currentThread =
        threadClass ? env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;") : nullptr;
    jmethodID contextLoader =
        threadClass ? env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    jobject thread = currentThread ? env->CallStaticObjectMethod(threadClass, currentThread) : nullptr;
    if (takeException(env)) thread = nullptr;
    // A failure in any earlier step leaves `loader` null; the bridge is installed all the same and
    // looks classes up with FindClass.
    jobject loader = thread && contextLoader ? env->CallObjectMethod(thread, contextLoader) : nullptr;
    if (takeException(env)) loader = nullptr;
    HostBridge::install(std::make_shared<JniHostBridge>(vm, POMELINE_HOST_PACKAGE_PATH, loader));
}

} // namespace engine
