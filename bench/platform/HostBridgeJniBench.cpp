// What a call into a Java host costs through the JNI bridge on a real JVM:
// the class and method are looked up again on every call (through the kept
// class loader when there is one), the arguments converted and every local
// reference deleted. The game makes one such call per frame under a Java host
// (AppActivity.onFrame), so this is the host's per-frame cost beside the
// frame's own work.

#include <benchmark/benchmark.h>
#include <jni.h>

#include <string>

#include "engine/host/HostValue.h"
#include "engine/host/jni/JniHostBridge.h"

namespace {

JavaVM* javaVm() {
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + POMELINE_JAVA_CLASSES_DIR;
        JavaVMOption options[] = {{classPath.data(), nullptr}};
        JavaVMInitArgs arguments{JNI_VERSION_1_8, 1, options, JNI_FALSE};
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &arguments) != JNI_OK) return (JavaVM*)nullptr;
        return created;
    }();
    return vm;
}

void BM_StaticVoidCallWithAnArgument(benchmark::State& state) {
    engine::JniHostBridge bridge(javaVm());
    const engine::HostValue arguments[] = {true};
    for (auto _ : state)
        benchmark::DoNotOptimize(bridge.callStatic("AppActivity", "showNativeAd", "(Z)V", arguments));
}
BENCHMARK(BM_StaticVoidCallWithAnArgument);

// As libpomeline.so's bridge finds classes: through the class loader kept at load time.
void BM_StaticVoidCallThroughTheClassLoader(benchmark::State& state) {
    JNIEnv* env = nullptr;
    javaVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID systemLoader = env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = env->CallStaticObjectMethod(loaderClass, systemLoader);
    engine::JniHostBridge bridge(javaVm(), POMELINE_HOST_PACKAGE_PATH, loader);
    const engine::HostValue arguments[] = {true};
    for (auto _ : state)
        benchmark::DoNotOptimize(bridge.callStatic("AppActivity", "showNativeAd", "(Z)V", arguments));
    env->DeleteLocalRef(loader);
    env->DeleteLocalRef(loaderClass);
}
BENCHMARK(BM_StaticVoidCallThroughTheClassLoader);

void BM_StaticStringCall(benchmark::State& state) {
    engine::JniHostBridge bridge(javaVm());
    for (auto _ : state)
        benchmark::DoNotOptimize(bridge.callStatic("AppActivity", "getCurrentLanguage", "()Ljava/lang/String;", {}));
}
BENCHMARK(BM_StaticStringCall);

} // namespace

BENCHMARK_MAIN();
