// The activity's native entry points: how a Java host drives the game
// (AppActivity's `static native` methods, documented in docs/host-interface.md).
// All of them run on the thread that created the game, which becomes the
// game's main thread; nativeCreate must come first and nativeDestroy last.

#include <jni.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/host/jni/JniExport.h"
#include "game/app/ServerConfig.h"
#include "phone/jni/JavaText.h"
#include "phone/jni/RunningGame.h"

namespace phone {

// The one slot for the process's game, empty until nativeCreate fills it. It returns a reference
// so that callers can also replace or reset the owner; the autoplay entry point empties it through
// this same function.
std::unique_ptr<PhoneGame>& runningGame() {
    static std::unique_ptr<PhoneGame> game;
    return game;
}

// Gives a borrowed pointer, or null after logging which entry was called. Callers must test it and
// must not keep it, because nativeDestroy frees the game behind it.
PhoneGame* runningGameFor(const char* entry) {
    PhoneGame* running = runningGame().get();
    if (!running) engine::logError(std::string("phone: ") + entry + " called without a game; ignored");
    return running;
}

} // namespace phone

namespace {

using phone::fromJava;
using phone::runningGame;

// Shorthand for the entry points below; the name passed in appears only in the error log.
phone::PhoneGame* game(const char* entry) { return phone::runningGameFor(entry); }

} // namespace

// Builds the exported symbol name from the Java class and method, so each name given here must
// match its native declaration in AppActivity.
#define POMELINE_ACTIVITY_ENTRY(method) POMELINE_JNI_NAME(AppActivity, method)

extern "C" JNIEXPORT jboolean JNICALL POMELINE_ACTIVITY_ENTRY(nativeCreate)(JNIEnv* env, jclass, jstring resourceRoot,
                                                                            jstring writablePath) {
    // A second create leaves the first game and its folders untouched and returns false; the host
    // has to call nativeDestroy before it can start another.
    if (runningGame()) {
        engine::logError("phone: nativeCreate called twice; the running game stays");
        return JNI_FALSE;
    }
    // Both folder texts are copied out of Java here, so the game does not depend on the jstring
    // references after this call returns. Nothing is launched until the first surface.
    runningGame() = std::make_unique<phone::PhoneGame>(
        phone::PhoneFolders{fromJava(env, resourceRoot), fromJava(env, writablePath)});
    return JNI_TRUE;
}

// Goes straight to ServerConfig without looking at the running game. A null url arrives there as
// empty text.
extern "C" JNIEXPORT void JNICALL POMELINE_ACTIVITY_ENTRY(nativeSetServerUrl)(JNIEnv* env, jclass, jstring url) {
    ServerConfig::setServerUrl(fromJava(env, url));
}

extern "C" JNIEXPORT jboolean JNICALL POMELINE_ACTIVITY_ENTRY(nativeSurfaceCreated)(JNIEnv*, jclass, jint width,
                                                                                    jint height) {
    phone::PhoneGame* running = game("nativeSurfaceCreated");
    // False covers both a missing game and a launch that failed; only the log tells them apart.
    return running && running->surfaceCreated(width, height) ? JNI_TRUE : JNI_FALSE;
}

extern "C" JNIEXPORT void JNICALL POMELINE_ACTIVITY_ENTRY(nativeSurfaceResized)(JNIEnv*, jclass, jint width,
                                                                                jint height) {
    if (phone::PhoneGame* running = game("nativeSurfaceResized")) running->surfaceResized(width, height);
}

extern "C" JNIEXPORT jboolean JNICALL POMELINE_ACTIVITY_ENTRY(nativeDrawFrame)(JNIEnv*, jclass) {
    phone::PhoneGame* running = game("nativeDrawFrame");
    // True means the game is launched and was stepped, not that the picture changed: drawFrame is
    // called without its presented argument, so that detail is not passed to Java.
    return running && running->drawFrame() ? JNI_TRUE : JNI_FALSE;
}

extern "C" JNIEXPORT void JNICALL POMELINE_ACTIVITY_ENTRY(nativeTouchBegan)(JNIEnv*, jclass, jint id, jfloat x,
                                                                            jfloat y) {
    if (phone::PhoneGame* running = game("nativeTouchBegan")) running->touchBegan(id, x, y);
}

extern "C" JNIEXPORT void JNICALL POMELINE_ACTIVITY_ENTRY(nativeTouchMoved)(JNIEnv*, jclass, jint id, jfloat x,
                                                                            jfloat y) {
    if (phone::PhoneGame* running = game("nativeTouchMoved")) running->touchMoved(id, x, y);
}

extern "C" JNIEXPORT void JNICALL POMELINE_ACTIVITY_ENTRY(nativeTouchEnded)(JNIEnv*, jclass, jint id, jfloat x,
                                                                            jfloat y) {
    if (phone::PhoneGame* running = game("nativeTouchEnded")) running->touchEnded(id, x, y);
}

extern "C" JNIEXPORT void JNICALL POMELINE_ACTIVITY_ENTRY(nativeTouchCancelled)(JNIEnv*, jclass, jint id) {
    // A cancelled touch carries no position, so the finger is identified by id alone.
    if (phone::PhoneGame* running = game("nativeTouchCancelled")) running->touchCancelled(id);
}

extern "C" JNIEXPORT void JNICALL POMELINE_ACTIVITY_ENTRY(nativeBackPressed)(JNIEnv*, jclass) {
    if (phone::PhoneGame* running = game("nativeBackPressed")) running->backPressed();
}

extern "C" JNIEXPORT void JNICALL POMELINE_ACTIVITY_ENTRY(nativePause)(JNIEnv*, jclass) {
    // Repeated calls are harmless, as PhoneGame ignores a pause while already paused.
    if (phone::PhoneGame* running = game("nativePause")) running->pause();
}

extern "C" JNIEXPORT void JNICALL POMELINE_ACTIVITY_ENTRY(nativeResume)(JNIEnv*, jclass) {
    if (phone::PhoneGame* running = game("nativeResume")) running->resume();
}

extern "C" JNIEXPORT void JNICALL POMELINE_ACTIVITY_ENTRY(nativeLowMemory)(JNIEnv*, jclass) {
    if (phone::PhoneGame* running = game("nativeLowMemory")) running->lowMemory();
}

// Runs the whole shutdown in PhoneGame's destructor on the calling thread. With no game the reset
// does nothing and logs nothing, and afterwards nativeCreate is accepted again.
extern "C" JNIEXPORT void JNICALL POMELINE_ACTIVITY_ENTRY(nativeDestroy)(JNIEnv*, jclass) { runningGame().reset(); }
