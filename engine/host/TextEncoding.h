#pragma once
// UTF-8 <-> UTF-16 for text handed to and from a Java host. JNI's own
// "UTF" functions use a modified encoding that breaks characters outside
// the Basic Multilingual Plane (emoji), so the bridge converts itself.
// Malformed input becomes U+FFFD instead of being dropped.

#include <string>
#include <string_view>

namespace engine {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

} // namespace engine
