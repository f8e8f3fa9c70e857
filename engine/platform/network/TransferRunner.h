#pragma once
// Runs the asset downloader's transfers one at a time on the worker thread,
// through a multi handle that keeps connections open between them (each
// transfer has a handle of its own), enforces the no-progress limit to the
// millisecond and lets the main thread cut a transfer short at once.
// Internal to the network module.

#include <curl/curl.h>

#include <atomic>

#include "engine/platform/network/ProgressWatch.h"

namespace engine {

struct TransferOutcome {
    enum class End { Finished, Stalled, Cancelled };
    End end = End::Finished;
    /// libcurl's result when the transfer finished by itself.
    CURLcode result = CURLE_OK;
};

class TransferRunner {
public:
    TransferRunner();
    ~TransferRunner();
    TransferRunner(const TransferRunner&) = delete;
    TransferRunner& operator=(const TransferRunner&) = delete;

    bool isUsable() const { return multi_ != nullptr; }

    /// Worker thread: runs `easy` (prepared, with `watch` attached) to its end.
    TransferOutcome perform(CURL* easy, ProgressWatch& watch);

    /// Any thread: ends the running transfer and refuses every later one.
    void cancel();
    bool isCancelled() const { return cancelled_; }

private:
    CURLM* multi_ = nullptr;
    std::atomic<bool> cancelled_{false};
};

} // namespace engine
