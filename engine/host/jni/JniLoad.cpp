// The load hooks a JVM calls when it loads the library: JNI_OnLoad for a
// shared library (Android), the builtin form when the library is linked into
// the program that created the JVM (desktop).

#include <jni.h>

#include "engine/host/jni/JniConfig.h"
#include "engine/host/jni/JniHostBridge.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniHostBridge::onLibraryLoaded(vm);
    return JNI_VERSION_1_6;
}

// The JVM accepts a builtin library only from version 1.8 on.
extern "C" JNIEXPORT jint JNICALL POMELINE_JNI_BUILTIN_ONLOAD(JavaVM* vm, void*) {
    engine::JniHostBridge::onLibraryLoaded(vm);
    return JNI_VERSION_1_8;
}
