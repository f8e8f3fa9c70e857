#pragma once
// MD5 digests as 32 lower-case hexadecimal digits, for checking downloaded
// files against their manifest (integrity against damage, not an attacker:
// the manifest itself arrives over verified TLS).
//
// A digest object takes bytes as they arrive (a download hashes what it
// receives instead of reading the file again) and gives the digest once.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace engine {

class Md5 {
public:
    Md5();
    ~Md5();
    Md5(Md5&&) noexcept;
    Md5& operator=(Md5&&) noexcept;

    /// Adds `bytes` to the digest.
    void update(std::string_view bytes);
    /// Adds the bytes of the file at `path`; false (and the digest fails) when it cannot be read.
    bool updateFromFile(const std::string& path);
    /// The digest of every byte added; empty when hashing failed. The digest then starts over.
    std::string finish();

    static std::string ofBytes(std::string_view bytes);
    /// Empty when the file cannot be read.
    static std::string ofFile(const std::string& path);

private:
    struct ContextDeleter {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextDeleter> context_;
    bool failed_ = false;
};

} // namespace engine
