/*
 * Drives one easy handle at a time through the multi handle. Each pass of perform() lets libcurl
 * work, collects a completion message, checks the cancel flag and the watch, then sleeps in a poll
 * that network activity, the deadline or cancel() can end.
 */
#include "engine/platform/network/TransferRunner.h"

#include <algorithm>

#include "engine/platform/network/CurlSupport.h"

namespace engine {
namespace {

// How long one wait in libcurl may last when nothing else bounds it.
constexpr std::chrono::milliseconds longestWait{1000};

// Rounding up turns 0.4 ms left into a 1 ms wait; rounding down would give 0 and spin until the
// deadline. A deadline already past gives 0, and 15 s left gives 1000.
int waitMilliseconds(const ProgressWatch& watch) {
    std::chrono::milliseconds wait = longestWait;
    if (const auto deadline = watch.deadline()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - ProgressWatch::Clock::now());
        wait = std::clamp(left, std::chrono::milliseconds{0}, longestWait);
    }
    return static_cast<int>(wait.count());
}

} // namespace

TransferRunner::TransferRunner() {
    ensureCurlInitialised();
    multi_ = curl_multi_init();
}

TransferRunner::~TransferRunner() {
    if (multi_) curl_multi_cleanup(multi_);
}

// The flag is set before the wakeup, so the loop finds it set when the poll returns.
void TransferRunner::cancel() {
    cancelled_ = true;
    if (multi_) curl_multi_wakeup(multi_);
}

TransferOutcome TransferRunner::perform(CURL* easy, ProgressWatch& watch) {
    if (cancelled_) return {TransferOutcome::End::Cancelled, CURLE_ABORTED_BY_CALLBACK};
    curl_multi_add_handle(multi_, easy);
    TransferOutcome outcome{TransferOutcome::End::Finished, CURLE_OK};
    for (;;) {
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        bool done = false;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE || message->easy_handle != easy) continue;
            outcome.result = message->data.result;
            done = true;
        }
        // Completion is tested first: a transfer that ended in this very pass keeps its own result
        // even if it was also cancelled or ran out of time.
        if (done) break;
        if (cancelled_) {
            outcome = {TransferOutcome::End::Cancelled, CURLE_ABORTED_BY_CALLBACK};
            break;
        }
        if (watch.hasExpired()) {
            outcome = {TransferOutcome::End::Stalled, CURLE_OPERATION_TIMEDOUT};
            break;
        }
        curl_multi_poll(multi_, nullptr, 0, waitMilliseconds(watch), nullptr);
    }
    curl_multi_remove_handle(multi_, easy);
    return outcome;
}

} // namespace engine
