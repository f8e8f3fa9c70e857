#pragma once
// Asynchronous HTTP over libcurl. Requests run on one worker thread that
// drives every transfer at once; each reply is handed to the main thread
// through MainThreadQueue, where the request's callback runs. Every request
// sent gets exactly one callback, failures included.
//
// Defaults (HttpClientSettings), each kept to the millisecond: connect within
// 10 s; once the request is sent, abandon it when no reply data (headers or
// body) has arrived for 15 s (a server that never answers, or stalls after
// its headers); 30 s for the whole exchange. A reply body above 1 MiB is cut
// off and reported as a failure. No cookies are kept and no headers are added
// beyond libcurl's own. TLS is always verified; plain http only to loopback
// addresses and "localhost"; redirects only to https, and a POST is never
// redirected to another scheme, host or port (its body stays with the server
// it was meant for).

#include <cstddef>
#include <memory>

#include "engine/platform/network/HttpRequest.h"
#include "engine/platform/network/HttpResponse.h"
#include "engine/platform/network/TransferTimeouts.h"

namespace engine {

struct HttpClientSettings {
    TransferTimeouts timeouts;
    /// Largest reply body accepted, in bytes.
    std::size_t maxBodyBytes = 1024 * 1024;
};

class HttpClient {
public:
    /// The game's client, with the default settings. Stopped at process exit.
    static HttpClient& getInstance();

    explicit HttpClient(HttpClientSettings settings = {});
    /// Main thread. Requests still in flight are answered as failed on the
    /// next frame (with a null client).
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Main thread. Retains `request` until its callback has run, on a later frame.
    void send(HttpRequest* request);

    /// Requests sent whose callbacks have not run yet.
    std::size_t getPendingCount() const;

    /// Main thread, when the program ends: every transfer in flight ends and its
    /// callback runs now, as a failure, while the screens that sent it still exist
    /// (a request holds its sender until then). A request sent afterwards is
    /// refused with one log line: it is not sent, its callback never runs and
    /// it holds nobody.
    void shutdown();
    const HttpClientSettings& getSettings() const { return settings_; }

private:
    struct Worker;

    HttpClientSettings settings_;
    std::shared_ptr<Worker> worker_;
};

} // namespace engine
