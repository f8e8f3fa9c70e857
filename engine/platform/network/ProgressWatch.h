#pragma once
// Watches one transfer for the no-progress limit of TransferTimeouts: from
// the moment its request is sent, every span of the limit must bring at
// least the required bytes. The transfer loop asks for the deadline and ends
// the transfer when it passes. Used on one thread only. Internal to the
// network module.

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/network/TransferTimeouts.h"

namespace engine {

class ProgressWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressWatch(const TransferTimeouts& timeouts)
        : span_(timeouts.noProgress), bytesNeeded_(timeouts.progressBytes) {}

    /// Makes libcurl tell the watch when each request of the transfer is sent
    /// (redirects included). `easy` must not outlive the watch.
    void attachTo(CURL* easy);
    /// The request was sent: the first span starts now.
    void started(Clock::time_point now = Clock::now());
    /// Reply bytes arrived.
    void received(std::uint64_t bytes, Clock::time_point now = Clock::now());

    /// When the transfer is out of time; none before its request is sent or without a limit.
    std::optional<Clock::time_point> deadline() const;
    bool hasExpired(Clock::time_point now = Clock::now()) const;
    /// "no reply data for 15 s", "less than 4096 bytes in 20 s".
    std::string describe() const;

private:
    std::chrono::milliseconds span_;
    std::uint64_t bytesNeeded_;
    std::optional<Clock::time_point> spanStart_;
    std::uint64_t bytesInSpan_ = 0;
};

} // namespace engine
