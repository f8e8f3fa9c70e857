#include "engine/platform/network/CurlSupport.h"

#include <mutex>
#include <string_view>

namespace engine {
namespace {

constexpr long maxRedirects = 5;

bool isLoopbackHost(std::string_view host) {
    return host == "localhost" || host == "[::1]" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string urlPart(CURLU* handle, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string result(text);
    curl_free(text);
    return result;
}

} // namespace

void ensureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isPermittedUrl(const std::string& url, std::string& reason) {
    CURLU* handle = curl_url();
    if (!handle) {
        reason = "out of memory";
        return false;
    }
    const bool parsed = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    const std::string scheme = parsed ? urlPart(handle, CURLUPART_SCHEME) : std::string{};
    const std::string host = parsed ? urlPart(handle, CURLUPART_HOST) : std::string{};
    curl_url_cleanup(handle);
    if (!parsed || host.empty()) {
        reason = "malformed URL";
        return false;
    }
    if (scheme == "https") return true;
    if (scheme == "http" && isLoopbackHost(host)) return true;
    reason = scheme == "http" ? "plain http is allowed only to loopback addresses" : "unsupported scheme " + scheme;
    return false;
}

void applySafeTransferOptions(CURL* easy, const TransferTimeouts& timeouts) {
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Loopback traffic never goes through a proxy, where it would leave the machine in the clear.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeouts.connectSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, timeouts.lowSpeedBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeouts.lowSpeedSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, timeouts.overallSeconds);
}

std::string describeTransferError(CURLcode result, const char* errorBuffer) {
    return errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
}

} // namespace engine
