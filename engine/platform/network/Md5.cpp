/*
 * Computes MD5 digests through OpenSSL's EVP interface and returns them as hexadecimal text. Both
 * entry points start a context, feed it bytes and finish it into digits; the file variant feeds 64
 * KiB at a time. An empty string reports a failed step, while empty input still yields a full
 * digest.
 */
#include "engine/platform/network/Md5.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>

namespace engine {
namespace {

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

Context startDigest() {
    Context context(EVP_MD_CTX_new());
    if (context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) context.reset();
    return context;
}

std::string finishDigest(EVP_MD_CTX* context) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1) return {};
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    // The high half of each byte comes first: 0x0A gives "0a", so leading zeros are kept.
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(digits[digest[i] >> 4]);
        text.push_back(digits[digest[i] & 0x0F]);
    }
    return text;
}

} // namespace

std::string Md5::ofBytes(std::string_view bytes) {
    Context context = startDigest();
    if (!context || EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) return {};
    return finishDigest(context.get());
}

std::string Md5::ofFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    Context context = startDigest();
    if (!stream || !context) return {};
    char buffer[64 * 1024];
    while (stream) {
        stream.read(buffer, sizeof buffer);
        if (stream.gcount() > 0 &&
            EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(stream.gcount())) != 1)
            return {};
    }
    // Reaching the end also stops the loop; only bad() tells a read error from it.
    if (stream.bad()) return {};
    return finishDigest(context.get());
}

} // namespace engine
