#pragma once
// A small HTTP/1.1 server bound to 127.0.0.1, for the development server and
// for test fixtures that stage replies of their own.
//
// One thread accepts; every connection runs on a thread of its own and may
// carry several requests (keep-alive). The handler answers through the
// connection: with a whole reply, a file streamed from disk, or raw bytes
// when a test needs a broken one. stop() closes every connection and wakes
// handlers that wait for it, so a stalled reply never keeps the process alive.
//
// Limits keep idle or hostile clients from using the machine up: a request
// must arrive whole within `idleTimeout` of the previous one (or of the
// connection), a client must take the reply within that time too, and at most
// `maxConnections` are served at once; one more is answered 503 and closed, as
// is one the system cannot give a thread. A handler that throws closes only
// its own connection.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace devserver {

struct ServerRequest {
    std::string method;
    /// The path without the query, as sent ("/api/login/").
    std::string path;
    std::string query;
    /// Header names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;

    std::string getHeader(const std::string& lowerCaseName) const;
};

struct ServerReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    /// Extra headers; Content-Length, Content-Type and Connection are added.
    std::vector<std::pair<std::string, std::string>> headers;
};

class LoopbackServer;

/// One client connection, handed to the handler for each request.
class ServerConnection {
public:
    /// Sends a complete reply with its length.
    bool sendReply(const ServerReply& reply);
    /// Sends `length` bytes of the file at `path` from `offset`, with the
    /// status, type and headers of `head` (its body is ignored), without
    /// reading the file into memory. False when the file or the client fails.
    bool sendFile(const ServerReply& head, const std::string& path, std::uint64_t offset, std::uint64_t length);
    /// Sends bytes exactly as given (staged faults).
    bool writeRaw(std::string_view bytes);
    /// Closes the connection once the handler returns.
    void closeAfterReply() { keepOpen_ = false; }
    /// Blocks until the server stops (a reply that never finishes).
    void waitUntilServerStops();
    /// Waits `duration`; true when the server began stopping meanwhile.
    bool waitForServerStop(std::chrono::milliseconds duration);

private:
    friend class LoopbackServer;
    ServerConnection(LoopbackServer& server, int socket) : server_(server), socket_(socket) {}
    std::string headOf(const ServerReply& reply, std::uint64_t length) const;

    LoopbackServer& server_;
    int socket_;
    bool keepOpen_ = true;
};

using RequestHandler = std::function<void(const ServerRequest& request, ServerConnection& connection)>;

/// Standard reason phrase for a status code ("OK", "Not Found").
std::string_view reasonPhrase(int status);

struct LoopbackServerLimits {
    std::chrono::milliseconds idleTimeout{30'000};
    std::size_t maxConnections = 32;
};

class LoopbackServer {
public:
    explicit LoopbackServer(RequestHandler handler, LoopbackServerLimits limits = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    /// Listens on 127.0.0.1:`port`; port 0 picks a free one. False (logged) when the port is taken.
    bool start(std::uint16_t port = 0);
    /// Closes the listener and every connection, and waits for their threads.
    void stop();

    std::uint16_t getPort() const { return port_; }
    /// "http://127.0.0.1:<port>"
    std::string getBaseUrl() const;
    /// Requests answered so far (all connections).
    std::uint64_t getRequestCount() const { return requestCount_; }

private:
    friend class ServerConnection;
    struct Connection {
        int socket;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void acceptLoop();
    void serve(Connection& connection);
    /// Answers a connection that cannot be served now with 503 and closes it.
    void turnAway(int client, const char* why);
    void reapFinishedConnections();

    RequestHandler handler_;
    LoopbackServerLimits limits_;
    int listenSocket_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> requestCount_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::list<Connection> connections_;
};

} // namespace devserver
