/*
 * Computes MD5 digests through an OpenSSL context. Bytes go in through update() or
 * updateFromFile(), and the first error stays in failed_, which makes later updates do nothing, so
 * a caller need only check the result of finish().
 */
#include "engine/platform/network/Md5.h"

#include <openssl/evp.h>

#include <fstream>

namespace engine {

void Md5::ContextDeleter::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Md5::Md5() : context_(EVP_MD_CTX_new()) {
    failed_ = !context_ || EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) != 1;
}

Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::update(std::string_view bytes) {
    if (!failed_ && EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1) failed_ = true;
}

bool Md5::updateFromFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) failed_ = true;
    char buffer[64 * 1024];
    while (!failed_ && stream) {
        stream.read(buffer, sizeof buffer);
        // The last chunk is short and puts the stream in a failed state, so gcount() decides what
        // is hashed: a 100 KiB file gives 65536 bytes, then 36864, and the loop ends.
        if (stream.gcount() > 0) update({buffer, static_cast<std::size_t>(stream.gcount())});
    }
    if (stream.bad()) failed_ = true;
    return !failed_;
}

std::string Md5::finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool finished = !failed_ && EVP_DigestFinal_ex(context_.get(), digest, &length) == 1;
    *this = Md5();
    if (!finished) return {};
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3A becomes "3a".
        text.push_back(digits[digest[i] >> 4]);
        text.push_back(digits[digest[i] & 0x0F]);
    }
    return text;
}

std::string Md5::ofBytes(std::string_view bytes) {
    Md5 digest;
    digest.update(bytes);
    return digest.finish();
}

std::string Md5::ofFile(const std::string& path) {
    Md5 digest;
    if (!digest.updateFromFile(path)) return {};
    return digest.finish();
}

} // namespace engine
