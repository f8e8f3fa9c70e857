#pragma once
// Time limits of one network transfer, shared by the HTTP client and the
// asset downloader.

namespace engine {

/// Limits of one transfer. A transfer slower than `lowSpeedBytesPerSecond`
/// for `lowSpeedSeconds` is abandoned; that is what ends a server that stops
/// sending after its headers. 0 for `overallSeconds` means no overall limit.
struct TransferTimeouts {
    long connectSeconds = 10;
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 15;
    long overallSeconds = 30;
};

} // namespace engine
