/*
 * Measures progress in back-to-back spans, not a sliding window. libcurl's pre-request callback
 * opens the first span; arriving bytes then add to it until enough have come, which opens the
 * next. The deadline is derived from the start of the current span, so a watch whose request has
 * not been sent cannot expire.
 */
#include "engine/platform/network/ProgressWatch.h"

#include <string>

namespace engine {
namespace {

int requestSent(void* user, char*, char*, int, int) {
    static_cast<ProgressWatch*>(user)->started();
    return CURL_PREREQFUNC_OK;
}

std::string secondsText(std::chrono::milliseconds span) {
    const auto count = span.count();
    if (count % 1000 == 0) return std::to_string(count / 1000) + " s";
    return std::to_string(count) + " ms";
}

} // namespace

void ProgressWatch::attachTo(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, requestSent);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
}

void ProgressWatch::started(Clock::time_point now) {
    spanStart_ = now;
    bytesInSpan_ = 0;
}

// With 4096 bytes needed, chunks of 3000 and 2000 bring the count to 5000 and restart the span at
// the second chunk; the 904 surplus bytes are not carried over.
void ProgressWatch::received(std::uint64_t bytes, Clock::time_point now) {
    if (!spanStart_) return;
    bytesInSpan_ += bytes;
    if (bytesInSpan_ >= bytesNeeded_) started(now);
}

std::optional<ProgressWatch::Clock::time_point> ProgressWatch::deadline() const {
    if (!spanStart_ || span_.count() <= 0) return std::nullopt;
    return *spanStart_ + span_;
}

bool ProgressWatch::hasExpired(Clock::time_point now) const {
    const std::optional<Clock::time_point> end = deadline();
    return end && now >= *end;
}

std::string ProgressWatch::describe() const {
    if (bytesNeeded_ <= 1) return "no reply data for " + secondsText(span_);
    return "less than " + std::to_string(bytesNeeded_) + " bytes in " + secondsText(span_);
}

} // namespace engine
