#pragma once
// Time limits of one network transfer, shared by the HTTP client and the
// asset downloader.

#include <chrono>
#include <cstdint>

namespace engine {

/// Limits of one transfer, each enforced to the millisecond:
/// - `connect`: name lookup, TCP and TLS handshake together;
/// - `noProgress`: once the request is sent, a transfer that receives fewer
///   than `progressBytes` (headers and body) within any `noProgress` span is
///   abandoned; with 1 byte this is "no reply data for that long";
/// - `overall`: the whole exchange; zero means no overall limit.
struct TransferTimeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds noProgress{15'000};
    std::uint64_t progressBytes = 1;
    std::chrono::milliseconds overall{30'000};
};

} // namespace engine
