/*
 * Runs a small HTTP/1.1 server on the loopback address with one thread per connection.
 * acceptLoop() takes each client and starts serve(), which reads requests one after another and
 * passes them to the handler; the handler answers through ServerConnection. mutex_ guards the list
 * of connections, and stopping_ together with stopped_ tells the loops and waiting handlers to
 * end. A connection thread only marks itself finished: joining it and closing its socket is left
 * to reapFinishedConnections() or stop().
 */
#include "tools/devserver/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "engine/base/Log.h"
#include "tools/devserver/RequestHead.h"

namespace devserver {
namespace {

// Requests are small (an account id, a file path); anything larger is refused.
constexpr std::size_t maxHeaderBytes = 64 * 1024;
constexpr std::size_t maxBodyBytes = 1024 * 1024;

// Closed also covers a passed deadline and a failed socket, and ends the connection without a
// reply; Malformed is answered with 400 first.
enum class ReadResult { Request, Closed, Malformed };

using Clock = std::chrono::steady_clock;

// Receives what has arrived, waiting at most until `deadline`; 0 when the
// client closed, the deadline passed or the connection failed.
ssize_t receiveBefore(int socket, char* chunk, std::size_t size, Clock::time_point deadline) {
    for (;;) {
        // The time left is worked out anew in each round, so interrupted calls cannot stretch the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Less than a millisecond is rounded to 0 and counts as over. This also keeps a negative
        // value from poll(), which would take it as "wait for ever".
        if (left <= 0) return 0;
        pollfd ready{.fd = socket, .events = POLLIN, .revents = 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return 0;
        const ssize_t received = ::recv(socket, chunk, size, 0);
        if (received < 0 && errno == EINTR) continue;
        return std::max<ssize_t>(received, 0);
    }
}

// Reads one request from `socket`, whole before `deadline`; `buffer` keeps bytes of a following request.
ReadResult readRequest(int socket, std::string& buffer, ServerRequest& request, Clock::time_point deadline) {
    std::size_t headerEnd;
    char chunk[16 * 1024];
    // The buffer is searched before anything is received, because the previous read may already
    // have brought in this whole head.
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        // Checked before each read, so the buffer can pass the limit by up to one chunk before the
        // request is refused.
        if (buffer.size() > maxHeaderBytes) return ReadResult::Malformed;
        const ssize_t received = receiveBefore(socket, chunk, sizeof chunk, deadline);
        if (received == 0) return ReadResult::Closed;
        buffer.append(chunk, static_cast<std::size_t>(received));
    }
    std::size_t bodyLength = 0;
    if (!parseRequestHead(std::string_view(buffer.data(), headerEnd), maxBodyBytes, request, bodyLength)) {
        return ReadResult::Malformed;
    }
    // Drops the head and the four bytes of the blank line, so the buffer now begins with the body.
    buffer.erase(0, headerEnd + 4);
    while (buffer.size() < bodyLength) {
        const ssize_t received = receiveBefore(socket, chunk, sizeof chunk, deadline);
        if (received == 0) return ReadResult::Closed;
        buffer.append(chunk, static_cast<std::size_t>(received));
    }
    // Takes just the announced body: with 25 bytes buffered and a length of 10, the other 15 stay
    // as the start of the next request.
    request.body = buffer.substr(0, bodyLength);
    buffer.erase(0, bodyLength);
    return ReadResult::Request;
}

} // namespace

// A missing header and an empty one look the same to the caller. The lookup is exact, so the name
// has to be given in lower case.
std::string ServerRequest::getHeader(const std::string& lowerCaseName) const {
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string{} : found->second;
}

std::string_view reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The length is passed in because the bytes of a file never pass through reply.body.
std::string ServerConnection::headOf(const ServerReply& reply, std::uint64_t length) const {
    std::string head =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + std::string(reasonPhrase(reply.status)) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // keepOpen_ is read here, so a decision to close must be made before the reply is sent or the
    // client is told the wrong thing.
    head += keepOpen_ ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return head;
}

bool ServerConnection::sendReply(const ServerReply& reply) {
    return writeRaw(headOf(reply, reply.body.size())) && writeRaw(reply.body);
}

bool ServerConnection::sendFile(const ServerReply& head, const std::string& path, std::uint64_t offset,
                                std::uint64_t length) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    bool sent = writeRaw(headOf(head, length));
    // sendfile() moves `position` forward itself, so a partial copy goes on where it stopped; only
    // `left` has to be kept up here.
    auto position = static_cast<off_t>(offset);
    std::uint64_t left = length;
    while (sent && left > 0) {
        // The kernel copies from the page cache to the socket: the file never sits in memory whole.
        const ssize_t copied = ::sendfile(socket_, file, &position, std::min<std::uint64_t>(left, 1u << 20));
        if (copied < 0 && errno == EINTR) continue;
        // A result of 0 means the file ended before `length` bytes, for instance because it was
        // shortened meanwhile, and counts as a failure.
        sent = copied > 0;
        if (sent) left -= static_cast<std::uint64_t>(copied);
    }
    ::close(file);
    // The head has promised `length` bytes. If the connection stayed open after fewer, the client
    // would take the next reply for the rest of the file.
    if (!sent) keepOpen_ = false;
    return sent;
}

// send() may take only part of the bytes, so the rest is offered again until none is left. A
// client that has gone or the send timeout gives false; MSG_NOSIGNAL turns the first into an error
// instead of a signal.
bool ServerConnection::writeRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void ServerConnection::waitUntilServerStops() {
    std::unique_lock lock(server_.mutex_);
    // The condition is checked before sleeping, so a stop that came earlier returns at once.
    // stop() sets the flag under the same mutex, so its notice cannot fall between the check and
    // the sleep.
    server_.stopped_.wait(lock, [this] { return server_.stopping_.load(); });
}

// True when the server is stopping, false when the duration ran out first.
bool ServerConnection::waitForServerStop(std::chrono::milliseconds duration) {
    std::unique_lock lock(server_.mutex_);
    return server_.stopped_.wait_for(lock, duration, [this] { return server_.stopping_.load(); });
}

LoopbackServer::LoopbackServer(RequestHandler handler, LoopbackServerLimits limits)
    : handler_(std::move(handler)), limits_(limits) {}

LoopbackServer::~LoopbackServer() { stop(); }

bool LoopbackServer::start(std::uint16_t port) {
    listenSocket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenSocket_ < 0) {
        engine::logError(std::string("server socket: ") + std::strerror(errno));
        return false;
    }
    // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(listenSocket_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenSocket_, SOMAXCONN) != 0) {
        engine::logError("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
        ::close(listenSocket_);
        listenSocket_ = -1;
        return false;
    }
    // With port 0 the system chooses one at bind time, so the real number is read back from the
    // socket.
    socklen_t length = sizeof address;
    ::getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Cleared before the thread starts; after an earlier stop() the flag is still set and
    // acceptLoop() would end at once.
    stopping_ = false;
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

// Must not be called from a handler, because it joins the thread that the handler runs on. A
// server that is not listening has nothing to stop, so repeated calls do no harm.
void LoopbackServer::stop() {
    if (listenSocket_ < 0) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Shutting the sockets down wakes threads blocked in poll(), recv() or send(). They are
        // not closed yet, since their threads still use the descriptors.
        for (Connection& connection : connections_)
            ::shutdown(connection.socket, SHUT_RDWR);
    }
    stopped_.notify_all();
    // Shutting the listener down wakes the blocked accept().
    ::shutdown(listenSocket_, SHUT_RDWR);
    // The accept thread goes first: once it has ended, nobody can add a connection behind the swap
    // below.
    if (acceptThread_.joinable()) acceptThread_.join();
    ::close(listenSocket_);
    listenSocket_ = -1;
    std::list<Connection> remaining;
    {
        std::lock_guard lock(mutex_);
        // The list is moved out so that the joins run without the mutex, which a handler waking
        // from waitUntilServerStops() needs before it can return.
        remaining.swap(connections_);
    }
    for (Connection& connection : remaining) {
        if (connection.thread.joinable()) connection.thread.join();
        ::close(connection.socket);
    }
}

std::string LoopbackServer::getBaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackServer::acceptLoop() {
    while (!stopping_) {
        const int client = ::accept4(listenSocket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            // These errors concern one call or one client, so the loop goes on. After stop() has
            // shut the listener down, accept4() fails with a different error and the thread ends.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        const int yes = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // A client that stops taking its reply must not hold its thread for ever.
        const auto idle = std::chrono::duration_cast<std::chrono::microseconds>(limits_.idleTimeout).count();
        // Splits the microseconds into the two fields: 1,500,000 becomes 1 second and 500,000
        // microseconds.
        const timeval sendLimit{.tv_sec = static_cast<time_t>(idle / 1'000'000),
                                .tv_usec = static_cast<suseconds_t>(idle % 1'000'000)};
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
        // Runs before the count below, so ended connections do not use up places, and before the
        // lock, because it takes the same mutex itself.
        reapFinishedConnections();
        std::unique_lock lock(mutex_);
        // stop() may have run since accept4() returned. A connection added now would have missed
        // its shutdown.
        if (stopping_) {
            ::close(client);
            return;
        }
        if (connections_.size() >= limits_.maxConnections) {
            lock.unlock();
            turnAway(client, "too many connections");
            continue;
        }
        // Tells the catch block which step failed: if the thread could not start, the new entry is
        // there and must go; if emplace_back() itself threw, there is nothing to remove.
        const std::size_t before = connections_.size();
        try {
            // The thread keeps this reference for its whole life. That works because a std::list
            // never moves its elements, not even when they are spliced into another list.
            Connection& connection = connections_.emplace_back();
            connection.socket = client;
            connection.thread = std::thread([this, &connection] { serve(connection); });
        } catch (const std::exception&) {
            // Out of threads or memory: this client is turned away, the server goes on.
            if (connections_.size() > before) connections_.pop_back();
            lock.unlock();
            turnAway(client, "no thread for another connection");
        }
    }
}

void LoopbackServer::turnAway(int client, const char* why) {
    // The length of 5 is "busy" and its newline, and must follow any change of the text. The send
    // does not wait, so a slow client cannot hold up the accept thread.
    static constexpr std::string_view reply = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                                              "Content-Length: 5\r\nConnection: close\r\n\r\nbusy\n";
    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
    engine::logWarning(std::string("development server turned a connection away: ") + why);
}

void LoopbackServer::reapFinishedConnections() {
    std::list<Connection> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            // Taken before the splice, after which `it` belongs to the other list and would lead
            // the loop there.
            auto next = std::next(it);
            if (it->finished) finished.splice(finished.end(), connections_, it);
            it = next;
        }
    }
    for (Connection& connection : finished) {
        // Joined outside the mutex; the wait is short, since setting `finished` is the last thing
        // serve() does.
        connection.thread.join();
        ::close(connection.socket);
    }
}

void LoopbackServer::serve(Connection& connection) {
    // sendfile() has no MSG_NOSIGNAL: a client that leaves in the middle of a file would raise
    // SIGPIPE, whose default ends the whole server. Blocked on this thread, the write fails with
    // EPIPE and only this connection ends.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    // Lives as long as the connection, because it may hold bytes of the next request between two
    // reads.
    std::string buffer;
    ServerConnection client(*this, connection.socket);
    try {
        while (!stopping_ && client.keepOpen_) {
            ServerRequest request;
            // Each request gets a fresh deadline, which covers both the idle wait before it and
            // its complete arrival.
            const ReadResult result =
                readRequest(connection.socket, buffer, request, Clock::now() + limits_.idleTimeout);
            if (result == ReadResult::Closed) break;
            if (result == ReadResult::Malformed) {
                // After a malformed request it is unknown where the next one starts, so the
                // connection cannot go on. This comes before sendReply() because the head
                // announces the close.
                client.closeAfterReply();
                client.sendReply({.status = 400, .contentType = "text/plain", .body = "bad request\n", .headers = {}});
                break;
            }
            if (toLowerAscii(request.getHeader("connection")) == "close") client.closeAfterReply();
            handler_(request, client);
            // Counted once the handler has returned, so malformed requests and those whose handler
            // threw are left out.
            ++requestCount_;
        }
    } catch (const std::exception& error) {
        // Out of memory for one request: that connection ends, the others are served on.
        engine::logError(std::string("development server dropped a connection: ") + error.what());
    }
    ::shutdown(connection.socket, SHUT_RDWR);
    // Has to come last: from here on the entry may be joined, closed and destroyed. The socket is
    // only shut down above, as closing it here would let its number be reused while stop() can
    // still find it in the list.
    connection.finished = true;
}

} // namespace devserver
