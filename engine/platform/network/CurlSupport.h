#pragma once
// What every transfer of the engine shares: libcurl's one-time set-up, the
// rule of which URLs may be fetched at all, and the safety options set on
// every handle. Internal to the network module.
//
// Policy: https anywhere, with the peer and host name always verified; plain
// http only to loopback addresses (the development server), so a release
// cannot talk in the clear. Redirects are followed only to https.

#include <curl/curl.h>

#include <string>

#include "engine/platform/network/TransferTimeouts.h"

namespace engine {

/// Safe to call from any thread, any number of times.
void ensureCurlInitialised();

/// True when `url` may be fetched; otherwise `reason` says why.
bool isPermittedUrl(const std::string& url, std::string& reason);

/// Sets the protocol, redirect, TLS, proxy, signal and timeout options.
void applySafeTransferOptions(CURL* easy, const TransferTimeouts& timeouts);

/// What went wrong with a failed transfer: libcurl's detailed message in
/// `errorBuffer` (CURLOPT_ERRORBUFFER) when it wrote one, else the code's text.
std::string describeTransferError(CURLcode result, const char* errorBuffer);

} // namespace engine
