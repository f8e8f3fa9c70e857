#include "tools/devserver/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include "engine/base/Log.h"
#include "tools/devserver/RequestHead.h"

namespace devserver {
namespace {

// Requests are small (an account id, a file path); anything larger is refused.
constexpr std::size_t maxHeadBytes = 16 * 1024;
constexpr std::size_t maxBodyBytes = 1024 * 1024;
// New connections taken per turn of the waiting thread, so a flood of them cannot starve the others.
constexpr int acceptsPerTurn = 64;

// A position found with this is the length of the head without its blank line, so these four bytes
// are added wherever the body is located.
constexpr std::string_view headEnd = "\r\n\r\n";

} // namespace

// Names are matched exactly, so the caller must pass them in lower case. A missing header and an
// empty one look the same.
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
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The length is passed separately because sendFile() sends bytes that are not in reply.body. The
// Connection line reflects keepOpen_ at this moment, so a wish to close must be set before the
// reply is sent.
std::string ServerConnection::headOf(const ServerReply& reply, std::uint64_t length) const {
    std::string head =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + std::string(reasonPhrase(reply.status)) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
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
    // sendfile() advances this position itself, so the loop has only the remaining count to keep.
    auto position = static_cast<off_t>(offset);
    std::uint64_t left = length;
    while (sent && left > 0) {
        // The kernel copies from the page cache to the socket: the file never sits in memory whole.
        const ssize_t copied = ::sendfile(socket_, file, &position, std::min<std::uint64_t>(left, 1u << 20));
        if (copied < 0 && errno == EINTR) continue;
        // Zero means the file ended before the promised length, for example because it was cut
        // short meanwhile. Counting it as a failure also keeps the loop from spinning.
        sent = copied > 0;
        if (sent) left -= static_cast<std::uint64_t>(copied);
    }
    ::close(file);
    // The head may already have promised more bytes than were sent. On a connection kept open, the
    // client would take the next reply for the rest of this file.
    if (!sent) keepOpen_ = false;
    return sent;
}

// send() may take only part of the bytes, so the loop goes on with the rest. A client that stops
// reading runs into the send timeout set in acceptClients(), which ends here as false.
bool ServerConnection::writeRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Lets a handler hold its connection until the server stops. stop() sets stopping_ under the same
// mutex before it notifies, so the wake-up cannot be missed.
void ServerConnection::waitUntilServerStops() {
    std::unique_lock lock(server_.mutex_);
    server_.stopped_.wait(lock, [this] { return server_.stopping_.load(); });
}

// True when the server is stopping, false when the duration passed first.
bool ServerConnection::waitForServerStop(std::chrono::milliseconds duration) {
    std::unique_lock lock(server_.mutex_);
    return server_.stopped_.wait_for(lock, duration, [this] { return server_.stopping_.load(); });
}

LoopbackServer::LoopbackServer(RequestHandler handler, LoopbackServerLimits limits)
    : handler_(std::move(handler)), limits_(limits) {}

LoopbackServer::~LoopbackServer() { stop(); }

bool LoopbackServer::start(std::uint16_t port) {
    listenSocket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A write to this eventfd ends a poll() in progress; without it the waiting thread would not
    // notice returned connections or a stop until something else happened.
    wakeSocket_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (listenSocket_ < 0 || wakeSocket_ < 0) {
        engine::logError(std::string("server socket: ") + std::strerror(errno));
        if (listenSocket_ >= 0) ::close(listenSocket_);
        if (wakeSocket_ >= 0) ::close(wakeSocket_);
        listenSocket_ = wakeSocket_ = -1;
        return false;
    }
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
        ::close(wakeSocket_);
        // -1 marks the server as not running, which makes a later stop() do nothing.
        listenSocket_ = wakeSocket_ = -1;
        return false;
    }
    // With port 0 the system picks a free port, so the real number is read back from the socket.
    socklen_t length = sizeof address;
    ::getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Must be cleared before the thread starts: left set by an earlier stop(), it would end
    // waitLoop() at once.
    stopping_ = false;
    waitThread_ = std::thread([this] { waitLoop(); });
    return true;
}

void LoopbackServer::stop() {
    if (listenSocket_ < 0) return;
    {
        // Handlers remove their socket from busySockets_ under this mutex before closing it, so
        // the descriptors shut down here are still their own and not reused numbers. The shutdown
        // frees a handler that is blocked sending to its client.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const int socket : busySockets_)
            ::shutdown(socket, SHUT_RDWR);
    }
    stopped_.notify_all();
    jobReady_.notify_all();
    wake();
    // The waiting thread must end first: it alone adds to handlers_, which is walked here without
    // the lock.
    if (waitThread_.joinable()) waitThread_.join();
    // Only the waiting thread starts handlers, and it has ended.
    for (std::thread& handler : handlers_)
        if (handler.joinable()) handler.join();
    handlers_.clear();
    freeHandlers_ = 0;
    // Connections that handlers gave back after the waiting thread's last look have no other owner
    // left to close them.
    for (IdleConnection& connection : returned_)
        closeSocket(connection.socket);
    returned_.clear();
    ::close(listenSocket_);
    ::close(wakeSocket_);
    listenSocket_ = wakeSocket_ = -1;
}

std::string LoopbackServer::getBaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackServer::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeSocket_, &one, sizeof one);
}

void LoopbackServer::closeSocket(int socket) {
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

// Each turn collects returned connections, polls, reads or times out the idle ones, and accepts
// new clients last. The idle list belongs to this thread alone and needs no lock.
void LoopbackServer::waitLoop() {
    std::vector<IdleConnection> idle;
    std::vector<pollfd> watched;
    while (!stopping_) {
        std::vector<IdleConnection> back;
        {
            // The list is swapped out and worked on after the lock is released, because
            // takeRequest() locks the same mutex.
            std::lock_guard lock(mutex_);
            back.swap(returned_);
        }
        for (IdleConnection& connection : back) {
            // A client may have sent its next request along with the last one.
            takeRequest(connection);
            // takeRequest() sets the socket to -1 when it queued a job, and the connection then
            // belongs to a handler.
            if (connection.socket >= 0) idle.push_back(std::move(connection));
        }
        // The first two entries are fixed, so idle[i] is watched at index i + 2. The idle list
        // must keep its order and size until the results have been read.
        watched.assign({{.fd = listenSocket_, .events = POLLIN, .revents = 0},
                        {.fd = wakeSocket_, .events = POLLIN, .revents = 0}});
        Clock::time_point due = Clock::time_point::max();
        for (const IdleConnection& connection : idle) {
            watched.push_back({.fd = connection.socket, .events = POLLIN, .revents = 0});
            due = std::min(due, connection.deadline);
        }
        // With nobody waiting, poll() sleeps without limit. Otherwise the time to the nearest
        // deadline is rounded up: 0.4 ms becomes 1, where cutting it to 0 would make the loop
        // spin. A deadline already past becomes 0, since a negative value would mean no limit.
        const int timeout = idle.empty()
                                ? -1
                                : static_cast<int>(std::max<std::chrono::milliseconds::rep>(
                                      0, std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count()));
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) {
            engine::logError(std::string("development server cannot wait for its connections: ") +
                             std::strerror(errno));
            break;
        }
        if (watched[1].revents != 0) {
            std::uint64_t count = 0;
            // Reading resets the counter; left set, it would make each later poll() return at
            // once.
            [[maybe_unused]] const ssize_t read = ::read(wakeSocket_, &count, sizeof count);
        }
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < idle.size(); ++i) {
            IdleConnection& connection = idle[i];
            // Input is handled before the deadline is looked at, but arriving bytes do not extend
            // the deadline, so a client sending its head drop by drop still runs out of time.
            if (watched[i + 2].revents != 0) {
                readFrom(connection);
            } else if (now >= connection.deadline) {
                closeSocket(connection.socket);
                connection.socket = -1;
            }
        }
        // Closed and handed-over connections are removed only now, and clients accepted only after
        // that, so the indexes into watched stay valid in the loop above.
        std::erase_if(idle, [](const IdleConnection& connection) { return connection.socket < 0; });
        if (watched[0].revents != 0) acceptClients(idle);
    }
    for (IdleConnection& connection : idle)
        closeSocket(connection.socket);
}

void LoopbackServer::acceptClients(std::vector<IdleConnection>& idle) {
    const auto closeLongestWaiting = [&idle] {
        // Deadlines are set as the current time plus the same idleTimeout, so the earliest one
        // belongs to the connection that has waited longest.
        const auto longest = std::min_element(idle.begin(), idle.end(),
                                              [](const auto& a, const auto& b) { return a.deadline < b.deadline; });
        closeSocket(longest->socket);
        idle.erase(longest);
    };
    for (int accepted = 0; accepted < acceptsPerTurn; ++accepted) {
        // The listening socket does not block, so an empty queue returns an error and ends the
        // loop. The client's own socket does block, which is why reads on the waiting thread pass
        // MSG_DONTWAIT and sends get a time limit.
        const int client = ::accept4(listenSocket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors: the connection that has waited longest makes room.
            if ((errno == EMFILE || errno == ENFILE) && !idle.empty()) {
                closeLongestWaiting();
                continue;
            }
            return;
        }
        const int yes = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // A client that stops taking its reply must not hold its handler for ever.
        const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(limits_.idleTimeout).count();
        // The limit is split into seconds and microseconds: 2500 ms is 2,500,000 microseconds,
        // giving 2 and 500,000.
        const timeval sendLimit{.tv_sec = static_cast<time_t>(limit / 1'000'000),
                                .tv_usec = static_cast<suseconds_t>(limit % 1'000'000)};
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
        if (idle.size() >= limits_.maxIdleConnections) {
            closeLongestWaiting();
            engine::logWarning("development server closed the connection that waited longest for a request: " +
                               std::to_string(limits_.maxIdleConnections) + " were waiting");
        }
        idle.push_back(
            {.socket = client, .received = {}, .deadline = Clock::now() + limits_.idleTimeout, .closing = false});
    }
}

// Reads once per turn; poll() reports the socket again if more is left. End of stream or a real
// error closes the connection and marks it with -1.
void LoopbackServer::readFrom(IdleConnection& connection) {
    char chunk[16 * 1024];
    const ssize_t received = ::recv(connection.socket, chunk, sizeof chunk, MSG_DONTWAIT);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (received <= 0) {
        closeSocket(connection.socket);
        connection.socket = -1;
        return;
    }
    // The refusal has already been sent, so the input is only drained until the client closes or
    // the deadline passes.
    if (connection.closing) return;
    connection.received.append(chunk, static_cast<std::size_t>(received));
    takeRequest(connection);
}

// Leaves the connection as it is while the request is incomplete, refuses it, or moves it to the
// job queue and sets its socket to -1.
void LoopbackServer::takeRequest(IdleConnection& connection) {
    if (connection.closing) return;
    const std::size_t end = connection.received.find(headEnd);
    if (end == std::string::npos) {
        // A head within the limit would have shown its blank line by now.
        if (connection.received.size() >= maxHeadBytes + headEnd.size())
            refuse(connection, 431, "a request head over 16 KiB");
        return;
    }
    if (end > maxHeadBytes) return refuse(connection, 431, "a request head over 16 KiB");
    ServerRequest request;
    std::size_t bodyLength = 0;
    // The view points into received, so the parsing must be done before the bytes are erased
    // below.
    if (!parseRequestHead(std::string_view(connection.received.data(), end), maxBodyBytes, request, bodyLength))
        return refuse(connection, 400, "a malformed request");
    // For a head of 100 bytes and a body of 41 this is 100 + 4 + 41 = 145. With fewer bytes
    // present the connection keeps waiting, and the head is parsed again when more arrive.
    const std::size_t whole = end + headEnd.size() + bodyLength;
    if (connection.received.size() < whole) return;
    request.body = connection.received.substr(end + headEnd.size(), bodyLength);
    // Bytes past this request are the start of the next one. They stay with the connection and are
    // looked at when the handler returns it.
    connection.received.erase(0, whole);
    // Asked before the connection is moved into a job, since refusing it still needs the
    // connection here.
    if (const char* why = reserveHandler()) return refuse(connection, 503, why);
    {
        // The socket becomes busy under the same lock that queues the job, so stop() finds it even
        // if no handler has picked it up yet.
        std::lock_guard lock(mutex_);
        busySockets_.insert(connection.socket);
        jobs_.push_back({.connection = std::move(connection), .request = std::move(request)});
    }
    jobReady_.notify_one();
    connection.socket = -1;
}

// Returns null when the request may be queued, otherwise the reason for the 503. Started handlers
// stay until the server stops.
const char* LoopbackServer::reserveHandler() {
    std::lock_guard lock(mutex_);
    // Busy sockets include queued jobs as well as running ones, so this limits both together.
    if (busySockets_.size() >= limits_.maxConnections) return "every handler is busy";
    // A woken handler counts as free until it has taken its job, so free handlers are compared
    // with queued jobs: with 2 free and 2 queued both are spoken for, and a third is started if
    // the limit allows.
    if (freeHandlers_ > jobs_.size() || handlers_.size() >= limits_.maxConnections) return nullptr;
    try {
        // The new thread needs the mutex held here, so it begins its loop only after this method
        // returns.
        handlers_.emplace_back([this] { handlerLoop(); });
    } catch (const std::system_error&) {
        // Out of threads: this request is turned away, the server goes on.
        if (handlers_.empty()) return "no thread for a handler";
    }
    // Also reached when no thread could be started but others exist: the request then waits in the
    // queue for one of them.
    return nullptr;
}

// Runs on the waiting thread, so the reply is sent without blocking and without a retry. The
// connection stays in the idle list until the client closes it or its deadline passes.
void LoopbackServer::refuse(IdleConnection& connection, int status, const char* why) {
    const std::string phrase(reasonPhrase(status));
    const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + phrase +
                              "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(phrase.size() + 1) +
                              "\r\nConnection: close\r\n\r\n" + phrase + "\n";
    ::send(connection.socket, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // Closed at once, the socket would answer what the client is still sending with a reset,
    // which may destroy the reply before the client reads it: the rest is read and dropped.
    ::shutdown(connection.socket, SHUT_WR);
    connection.closing = true;
    connection.received.clear();
    engine::logWarning("development server answered " + std::to_string(status) + " to " + why);
}

void LoopbackServer::handlerLoop() {
    // sendfile() has no MSG_NOSIGNAL: a client that leaves in the middle of a file would raise
    // SIGPIPE, whose default ends the whole server. Blocked on this thread, the write fails with
    // EPIPE and only this connection ends.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    // The lock is held through the whole loop except while waiting for a job and while handling
    // one, so the counters and queues change together.
    std::unique_lock lock(mutex_);
    for (;;) {
        ++freeHandlers_;
        jobReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --freeHandlers_;
        // A stop alone does not end the thread: jobs still queued are taken first, so that their
        // sockets get closed.
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        // Once the server is stopping, a queued job is not run and only its connection is closed.
        const bool keepOpen = !stopping_ && handle(job);
        lock.lock();
        // Free before the socket closes, so a client that saw its connection close finds a
        // handler free for its next request.
        busySockets_.erase(job.connection.socket);
        // stopping_ is read again because stop() may have come while the request was handled.
        if (keepOpen && !stopping_) {
            // The idle time starts anew after each reply, so the time spent handling does not
            // count against the client.
            job.connection.deadline = Clock::now() + limits_.idleTimeout;
            returned_.push_back(std::move(job.connection));
            wake();
        } else {
            closeSocket(job.connection.socket);
        }
    }
}

// Tells handlerLoop() whether the connection may wait for another request.
bool LoopbackServer::handle(Job& job) {
    ServerConnection client(*this, job.connection.socket);
    // The header's value is compared in lower case, so "Close" counts too. This comes before the
    // handler runs because the reply's Connection line is written from that state.
    if (toLowerAscii(job.request.getHeader("connection")) == "close") client.closeAfterReply();
    try {
        handler_(job.request, client);
        ++requestCount_;
    } catch (const std::exception& error) {
        // Out of memory for one request: that connection ends, the others are served on.
        engine::logError(std::string("development server dropped a connection: ") + error.what());
        // The handler may have sent part of a reply before it threw, so the connection cannot be
        // used again.
        return false;
    }
    return client.keepOpen_;
}

} // namespace devserver
