/*
 * Decides which URLs may be fetched and prepares libcurl handles to fetch them.
 * CurlTransfer::target checks the URL with isPermittedUrl before it sets any option, then applies
 * the limits on redirects, certificates, proxies and time. URLs are taken apart by libcurl's own
 * parser, so the check and the transfer do not rest on two different readings of the same text.
 * Global initialisation happens once, before the first handle is created.
 */
#include "engine/platform/network/CurlSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string_view>

#include "engine/platform/network/TransportPolicy.h"

namespace engine {
namespace {

constexpr long maxRedirects = 5;
constexpr std::string_view localHostName = "localhost";

bool isLiteralLoopback(const std::string& host) {
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6{};
        const std::string inner = host.substr(1, host.size() - 2);
        return ::inet_pton(AF_INET6, inner.c_str(), &v6) == 1 && std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    }
    return false;
}

bool isLocalHostName(const std::string& host) { return strcasecmp(host.c_str(), localHostName.data()) == 0; }

// Returns a copy, because libcurl allocates the text and it must go back through curl_free. A part
// the URL lacks comes out empty.
std::string urlPart(CURLU* handle, CURLUPart part, unsigned int flags = 0) {
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, flags) != CURLUE_OK || !text) return {};
    std::string result(text);
    curl_free(text);
    return result;
}

struct UrlParts {
    std::string scheme;
    std::string host;
    std::string port;
};

bool splitUrl(const std::string& url, UrlParts& parts) {
    CURLU* handle = curl_url();
    if (!handle) return false;
    const bool parsed = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    if (parsed) {
        parts.scheme = urlPart(handle, CURLUPART_SCHEME);
        parts.host = urlPart(handle, CURLUPART_HOST);
        // The flag fills in the scheme's port when the URL names none, 443 for https, so originOf
        // gives the same origin with and without an explicit ":443".
        parts.port = urlPart(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    }
    curl_url_cleanup(handle);
    return parsed && !parts.host.empty();
}

} // namespace

// call_once lets several threads create their first transfer at the same time while
// curl_global_init still runs once.
void ensureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// https passes for any host; http passes only to a loopback host and only where the transport
// policy allows it. `reason` is written only when the answer is false.
bool isPermittedUrl(const std::string& url, std::string& reason) {
    UrlParts parts;
    if (!splitUrl(url, parts)) {
        reason = "malformed URL";
        return false;
    }
    if (parts.scheme == "https") return true;
    const bool loopback = isLiteralLoopback(parts.host) || isLocalHostName(parts.host);
    if (parts.scheme == "http" && loopback && isPlainHttpToLoopbackAllowed()) return true;
    if (parts.scheme != "http") {
        reason = "unsupported scheme " + parts.scheme;
    } else {
        reason =
            loopback ? "plain http is refused in a release build" : "plain http is allowed only to loopback addresses";
    }
    return false;
}

std::string originOf(const std::string& url) {
    UrlParts parts;
    if (!splitUrl(url, parts)) return {};
    std::string origin = parts.scheme + "://" + parts.host + ":" + parts.port;
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return origin;
}

std::string resolveUrl(const std::string& base, const std::string& reference) {
    CURLU* handle = curl_url();
    if (!handle) return {};
    std::string resolved;
    // Setting a URL on a handle that already holds one resolves it against the first: base path
    // "/a/b.json" with "c.zip" gives "/a/c.zip", while an absolute reference replaces the base.
    if (curl_url_set(handle, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(handle, CURLUPART_URL, reference.c_str(), 0) == CURLUE_OK)
        resolved = urlPart(handle, CURLUPART_URL);
    curl_url_cleanup(handle);
    return resolved;
}

CurlTransfer::CurlTransfer() {
    ensureCurlInitialised();
    easy_ = curl_easy_init();
}

CurlTransfer::~CurlTransfer() {
    // The handle goes first because it refers to the resolve list without copying it; freeing a
    // null list does nothing.
    if (easy_) curl_easy_cleanup(easy_);
    curl_slist_free_all(localResolve_);
}

bool CurlTransfer::target(const std::string& url, const TransferTimeouts& timeouts, std::string& reason) {
    if (!easy_) {
        reason = "cannot create a transfer";
        return false;
    }
    if (!isPermittedUrl(url, reason)) return false;
    UrlParts parts;
    splitUrl(url, parts);
    // The entry has the form host:port:address and applies only to that port, which is why
    // splitUrl fills in the default one.
    if (isLocalHostName(parts.host)) {
        // The name of this machine is never asked of a name server, which could answer anything.
        const std::string entry = parts.host + ":" + parts.port + ":127.0.0.1";
        curl_slist_free_all(localResolve_);
        localResolve_ = curl_slist_append(nullptr, entry.c_str());
        curl_easy_setopt(easy_, CURLOPT_RESOLVE, localResolve_);
    }
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    // Redirects may lead only to https, so even a transfer that began as plain http on loopback
    // cannot be sent on to another plain http address.
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes libcurl require that the certificate names the host; VERIFYPEER alone checks only
    // who signed it.
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    const TrustedAuthorities trusted = trustedAuthoritiesFromEnvironment();
    // Each path is set only when given, so libcurl's built-in default stays in force otherwise.
    if (!trusted.bundleFile.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, trusted.bundleFile.c_str());
    if (!trusted.folder.empty()) curl_easy_setopt(easy_, CURLOPT_CAPATH, trusted.folder.c_str());
    // Loopback traffic never goes through a proxy, where it would leave the machine in the clear.
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
    // Keeps libcurl from using signals for its timeouts, which would disturb a program that runs
    // transfers on several threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    // An overall limit of 0 means none to libcurl. The noProgress and progressBytes limits are not
    // applied here.
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.overall.count()));
    return true;
}

// The buffer must not be null and must start with a zero byte before the transfer; if it is still
// empty, the general text for the result code is used.
std::string describeTransferError(CURLcode result, const char* errorBuffer) {
    return errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
}

} // namespace engine
