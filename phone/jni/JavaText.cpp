/*
 * Copies a Java string's UTF-16 units into an owned UTF-8 string; unavailable characters give
 * empty text.
 */
#include "phone/jni/JavaText.h"

#include "engine/host/TextEncoding.h"

namespace phone {

std::string fromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    const jchar* characters = env->GetStringChars(text, nullptr);
    if (!characters) return {};
    std::string result =
        engine::utf16ToUtf8({reinterpret_cast<const char16_t*>(characters), static_cast<std::size_t>(length)});
    // Pairs with GetStringChars; result already holds its own copy.
    env->ReleaseStringChars(text, characters);
    return result;
}

} // namespace phone
