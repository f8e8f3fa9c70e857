#pragma once
// Declares the exported native callbacks of the host's classes. Each export
// forwards to the handler set in engine::HostCallbacks, so the game's
// handlers run the same for a Java host as for the desktop host.
//
//   POMELINE_HOST_CALLBACK(share_Twitter, "share/Twitter", success)
//   POMELINE_HOST_CALLBACK_INT(ads_AdMob, "ads/AdMob", onAdLoaded)
//
// The first argument is the class path in JNI's mangled form ('/' -> '_',
// '_' -> "_1"), the second its plain form as the handlers are keyed.

#include <jni.h>

#include "engine/host/HostCallbacks.h"
#include "engine/host/jni/JniConfig.h"

#define POMELINE_JNI_CONCAT_(a, b) a##b
#define POMELINE_JNI_CONCAT(a, b) POMELINE_JNI_CONCAT_(a, b)
#define POMELINE_JNI_NAME(mangledClass, method) POMELINE_JNI_CONCAT(POMELINE_JNI_PREFIX, mangledClass##_##method)

/// A callback without arguments: `static native void method();`
#define POMELINE_HOST_CALLBACK(mangledClass, className, method)                                                        \
    extern "C" JNIEXPORT void JNICALL POMELINE_JNI_NAME(mangledClass, method)(JNIEnv*, jclass) {                       \
        engine::HostCallbacks::getInstance().invoke(className, #method);                                               \
    }

/// A callback with one int: `static native void method(int value);`
#define POMELINE_HOST_CALLBACK_INT(mangledClass, className, method)                                                    \
    extern "C" JNIEXPORT void JNICALL POMELINE_JNI_NAME(mangledClass, method)(JNIEnv*, jclass, jint value) {           \
        const engine::HostValue arguments[] = {static_cast<int>(value)};                                               \
        engine::HostCallbacks::getInstance().invoke(className, #method, arguments);                                    \
    }
