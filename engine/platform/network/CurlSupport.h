#pragma once
// What every transfer of the engine shares: libcurl's one-time set-up, the
// rule of which URLs may be fetched at all, and one transfer's handle with
// the safety options set on it. Internal to the network module.
//
// Policy: https anywhere, with the peer and host name always verified; plain
// http only to the literal loopback addresses (127.0.0.0/8, ::1) and to
// "localhost", which is resolved here to 127.0.0.1 and never asked of a name
// server, so a release cannot talk in the clear; a release build refuses it
// there too (TransportPolicy.h). Redirects are followed only to https. The
// trusted authorities follow the environment (TransportPolicy.h).

#include <curl/curl.h>

#include <string>

#include "engine/platform/network/TransferTimeouts.h"

namespace engine {

/// Safe to call from any thread, any number of times.
void ensureCurlInitialised();

/// True when `url` may be fetched; otherwise `reason` says why.
bool isPermittedUrl(const std::string& url, std::string& reason);

/// "scheme://host:port" of `url`, in lower case and with the scheme's default
/// port filled in; empty on a malformed URL.
std::string originOf(const std::string& url);
/// `reference` (a Location header: absolute, or relative to `base`) as an absolute URL; empty when malformed.
std::string resolveUrl(const std::string& base, const std::string& reference);

/// The handle of exactly one transfer. Handles are never reused for a second
/// transfer: some libcurl releases free memory a reused handle still uses.
class CurlTransfer {
public:
    /// handle() is null when libcurl cannot make one.
    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* handle() const { return easy_; }

    /// Refuses a URL the policy forbids (false, with `reason`); otherwise
    /// points the handle at `url` with the protocol, redirect, TLS, proxy,
    /// signal and time options set.
    bool target(const std::string& url, const TransferTimeouts& timeouts, std::string& reason);

private:
    CURL* easy_ = nullptr;
    curl_slist* localResolve_ = nullptr;
};

/// What went wrong with a failed transfer: libcurl's detailed message in
/// `errorBuffer` (CURLOPT_ERRORBUFFER) when it wrote one, else the code's text.
std::string describeTransferError(CURLcode result, const char* errorBuffer);

} // namespace engine
