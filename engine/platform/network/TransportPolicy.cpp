/*
 * Holds one process-wide atomic flag and reads the certificate locations from the environment
 * afresh on each call.
 */
#include "engine/platform/network/TransportPolicy.h"

#include <atomic>
#include <cstdlib>

namespace engine {
namespace {

std::atomic<bool>& plainHttpToLoopback() {
    static std::atomic<bool> allowed{true};
    return allowed;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    return value ? value : "";
}

} // namespace

void setPlainHttpToLoopbackAllowed(bool allowed) { plainHttpToLoopback() = allowed; }

bool isPlainHttpToLoopbackAllowed() { return plainHttpToLoopback(); }

TrustedAuthorities trustedAuthoritiesFromEnvironment() {
    TrustedAuthorities trusted;
    trusted.bundleFile = environment("SSL_CERT_FILE");
    // An SSL_CERT_FILE set to nothing counts as unset here.
    if (trusted.bundleFile.empty()) trusted.bundleFile = environment("CURL_CA_BUNDLE");
    trusted.folder = environment("SSL_CERT_DIR");
    return trusted;
}

} // namespace engine
