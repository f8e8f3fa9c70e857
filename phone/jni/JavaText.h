#pragma once
// Java strings as the game's UTF-8 text (through real UTF-16, so emoji survive).

#include <jni.h>

#include <string>

namespace phone {

/// Empty for a null string.
std::string fromJava(JNIEnv* env, jstring text);

} // namespace phone
