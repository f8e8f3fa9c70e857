#pragma once
// A small HTTP/1.1 server bound to 127.0.0.1, for the development server and
// for test fixtures that stage replies of their own.
//
// One thread accepts; every connection runs on a thread of its own and may
// carry several requests (keep-alive). The handler answers through the
// connection: either with a whole reply, or with raw bytes when a test needs
// a broken one. stop() closes every connection and wakes handlers that wait
// for it, so a stalled reply never keeps the process alive.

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

    LoopbackServer& server_;
    int socket_;
    bool keepOpen_ = true;
};

using RequestHandler = std::function<void(const ServerRequest& request, ServerConnection& connection)>;

/// Standard reason phrase for a status code ("OK", "Not Found").
std::string_view reasonPhrase(int status);

class LoopbackServer {
public:
    explicit LoopbackServer(RequestHandler handler);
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
    void reapFinishedConnections();

    RequestHandler handler_;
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
