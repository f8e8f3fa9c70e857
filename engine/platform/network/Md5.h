#pragma once
// MD5 digests as 32 lower-case hexadecimal digits, for checking downloaded
// files against their manifest (integrity against damage, not an attacker:
// the manifest itself arrives over verified TLS).

#include <string>
#include <string_view>

namespace engine {

class Md5 {
public:
    static std::string ofBytes(std::string_view bytes);
    /// Empty when the file cannot be read.
    static std::string ofFile(const std::string& path);
};

} // namespace engine
