#pragma once
// Which transfers the engine's HTTP client and downloader may make, beyond
// the fixed rules (https verified, redirects only to https): whether plain
// http may go to loopback addresses, and which certificate authorities are
// trusted.
//
// Plain http to loopback serves development servers; a release build turns it
// off at launch, so every transfer it makes is https.
//
// Trusted authorities: the system's bundle, unless the environment names
// another the way OpenSSL and curl tools read it: SSL_CERT_FILE or
// CURL_CA_BUNDLE (a PEM bundle that replaces the system's; SSL_CERT_FILE wins
// when both are set), SSL_CERT_DIR (a hashed certificate folder trusted
// besides the bundle). A private server's CA is added by naming a bundle that
// holds the system's certificates and it. Read at every transfer.
// Any thread.

#include <string>

namespace engine {

void setPlainHttpToLoopbackAllowed(bool allowed);
bool isPlainHttpToLoopbackAllowed();

struct TrustedAuthorities {
    /// A PEM bundle replacing the system's; empty for the system's.
    std::string bundleFile;
    /// A certificate folder trusted besides the bundle; empty for none.
    std::string folder;
};

/// What the environment names now.
TrustedAuthorities trustedAuthoritiesFromEnvironment();

} // namespace engine
