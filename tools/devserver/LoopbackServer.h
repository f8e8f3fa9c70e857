#pragma once
// A small HTTP/1.1 server bound to 127.0.0.1, for the development server and
// for test fixtures that stage replies of their own.
//
// One thread waits on every connection at once (poll) and reads each
// request whole; only then is the request handed to a handler thread, of
// which there are at most `maxConnections`. A connection may carry several
// requests (keep-alive): between them it goes back to the waiting thread, so
// idle or half-sent connections hold no handler and cannot lock others out.
// The handler answers through the connection: with a whole reply, a file
// streamed from disk, or raw bytes when a test needs a broken one. stop()
// closes every connection and wakes handlers that wait for it, so a stalled
// reply never keeps the process alive.
//
// Limits keep idle or hostile clients from using the machine up: a request
// must arrive whole within `idleTimeout` of the previous one (or of the
// connection), with a head (request line and headers) of at most 16 KiB
// (431 otherwise); a client must take the reply within that time too. A
// whole request that finds every handler busy, or the system without a
// thread for one, is answered 503 and closed. At most `maxIdleConnections`
// wait for a request; one more closes the one that has waited longest. A
// handler that throws closes only its own connection.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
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
    /// Requests handled at once, each on a thread of its own.
    std::size_t maxConnections = 32;
    /// Connections waiting for a request, all on one thread.
    std::size_t maxIdleConnections = 512;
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
    using Clock = std::chrono::steady_clock;
    /// A connection between requests: what it has sent of the next one, and when that must be whole.
    struct IdleConnection {
        int socket = -1;
        std::string received;
        Clock::time_point deadline;
        /// Answered with an error and shut for writing: what else it sends is read and dropped until it closes.
        bool closing = false;
    };
    struct Job {
        IdleConnection connection;
        ServerRequest request;
    };
    // On the waiting thread. A connection it lets go of (handed to a handler, or closed) has its socket set to -1.
    void waitLoop();
    void acceptClients(std::vector<IdleConnection>& idle);
    /// Reads what `connection` sent, and takes a request that is whole.
    void readFrom(IdleConnection& connection);
    /// Hands the whole request at the start of `connection.received` to a handler, or refuses it.
    void takeRequest(IdleConnection& connection);
    /// Null when a handler can take one more request (one is started when none is free); else why not.
    const char* reserveHandler();
    /// Answers `connection` with `status` (400, 431, 503) and lets it close.
    void refuse(IdleConnection& connection, int status, const char* why);

    // On handler threads.
    void handlerLoop();
    /// Runs the handler; true when the connection stays open for another request.
    bool handle(Job& job);

    void wake();
    static void closeSocket(int socket);

    RequestHandler handler_;
    LoopbackServerLimits limits_;
    int listenSocket_ = -1;
    int wakeSocket_ = -1;
    std::uint16_t port_ = 0;
    std::thread waitThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> requestCount_{0};
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable stopped_;
    std::deque<Job> jobs_;
    /// Connections whose request was answered, on their way back to the waiting thread.
    std::vector<IdleConnection> returned_;
    /// Sockets of the requests being handled, which stop() shuts.
    std::set<int> busySockets_;
    std::vector<std::thread> handlers_;
    std::size_t freeHandlers_ = 0;
};

} // namespace devserver
