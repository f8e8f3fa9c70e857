#pragma once
// Asynchronous HTTP over libcurl. Requests run on one worker thread that
// drives every transfer at once; each reply is handed to the main thread
// through MainThreadQueue, where the request's callback runs. Every request
// sent gets exactly one callback, failures included.
//
// Defaults (HttpClientSettings): connect within 10 s; abandon a reply that
// sends less than 1 byte/s for 15 s (a server that stalls after its
// headers); 30 s for the whole exchange; a reply body above 1 MiB is cut off
// and reported as a failure. No cookies are kept and no headers are added
// beyond libcurl's own. TLS is always verified; plain http only to loopback;
// redirects only to https.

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
    const HttpClientSettings& getSettings() const { return settings_; }

private:
    struct Worker;

    HttpClientSettings settings_;
    std::shared_ptr<Worker> worker_;
};

} // namespace engine
