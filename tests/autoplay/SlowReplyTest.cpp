// The bot holds the game still until every reply is in, however long the
// server takes within the HTTP client's own limits, so a loaded machine plays
// the same game as an idle one. In front of the development server, a proxy
// hands over the reply to the first login slowly, longer than any patience of
// the bot's own: the run plays the frames and reaches the states of a run
// whose reply came at once.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/killtest/DevServerProcess.h"

namespace {

/// How long the held reply takes: past a ten-second wait, a usual size for patience with a
/// server, and half the HTTP client's 30 s limit for a whole exchange, so a slow machine has room.
constexpr std::chrono::seconds kHeldReply{15};
/// A byte of the held reply goes out this often, well within the client's 15 s limit for no data.
constexpr std::chrono::seconds kTrickle{3};

void sendText(int connection, const std::string& text) { ::send(connection, text.data(), text.size(), MSG_NOSIGNAL); }

/// What came on `connection` up to the end of a message: its head and Content-Length bytes of body.
std::string readMessage(int connection) {
    static const std::regex length("\r\ncontent-length: *([0-9]+)", std::regex::icase);
    std::string text;
    char buffer[65536];
    std::size_t total = std::string::npos;
    while (total == std::string::npos || text.size() < total) {
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        const std::size_t headEnd = text.find("\r\n\r\n");
        if (total != std::string::npos || headEnd == std::string::npos) continue;
        std::smatch match;
        const std::string head = text.substr(0, headEnd + 2);
        total = headEnd + 4 + (std::regex_search(head, match, length) ? std::stoul(match[1]) : 0);
    }
    return text;
}

int connectTo(int port) {
    const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connection >= 0 && ::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return connection;
    if (connection >= 0) ::close(connection);
    return -1;
}

/// The head and body of an HTTP message.
struct Message {
    std::string head;
    std::string body;
};

Message split(const std::string& message) {
    const std::size_t headEnd = message.find("\r\n\r\n");
    if (headEnd == std::string::npos) return {message, {}};
    return {message.substr(0, headEnd + 4), message.substr(headEnd + 4)};
}

/// Passes each request on to the development server as it comes, one connection each; the reply
/// to the first request that starts with `held` (none when empty) goes back a byte at a time for
/// kHeldReply before its body.
class SlowReplyProxy {
public:
    SlowReplyProxy(const std::string& upstreamUrl, std::string held) : held_(std::move(held)) {
        upstreamPort_ = std::stoi(upstreamUrl.substr(upstreamUrl.rfind(':') + 1));
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size))
            return;
        // Listening before the game starts: its first connection waits in the backlog.
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        acceptor_ = std::thread([this] { acceptConnections(); });
    }
    ~SlowReplyProxy() {
        stopping_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        for (std::thread& handler : handlers_)
            handler.join();
        if (listener_ >= 0) ::close(listener_);
    }
    SlowReplyProxy(const SlowReplyProxy&) = delete;
    SlowReplyProxy& operator=(const SlowReplyProxy&) = delete;

    const std::string& getUrl() const { return url_; }
    /// Read once the game has ended.
    bool heldAReply() const { return holding_; }

private:
    void acceptConnections() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 100) <= 0) continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection >= 0) handlers_.emplace_back([this, connection] { answer(connection); });
        }
    }
    void answer(int connection) {
        const std::string request = readMessage(connection);
        if (const int upstream = connectTo(upstreamPort_); upstream >= 0) {
            sendText(upstream, request);
            const std::string reply = readMessage(upstream);
            ::close(upstream);
            if (!held_.empty() && request.rfind(held_, 0) == 0 && !holding_.exchange(true)) {
                holdReply(connection, split(reply));
            } else {
                sendText(connection, reply);
            }
        }
        ::close(connection);
    }
    void holdReply(int connection, const Message& reply) {
        static const std::regex length("\r\ncontent-length: *[0-9]+", std::regex::icase);
        const long padding = kHeldReply / kTrickle;
        sendText(connection, std::regex_replace(reply.head, length,
                                                "\r\nContent-Length: " +
                                                    std::to_string(padding + static_cast<long>(reply.body.size()))));
        // Leading white space belongs to a JSON text; each space keeps the transfer alive.
        for (long sent = 0; sent < padding && !stopping_; ++sent) {
            std::this_thread::sleep_for(kTrickle);
            sendText(connection, " ");
        }
        sendText(connection, reply.body);
    }

    std::string held_;
    int upstreamPort_ = 0;
    int listener_ = -1;
    std::string url_;
    std::thread acceptor_;
    std::vector<std::thread> handlers_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> holding_{false};
};

struct Played {
    int status = -1;
    std::string lines;
    /// The checkpoint lines without their wall time, and the closing line with the frames played.
    std::vector<std::string> states;
};

Played playThrough(const SlowReplyProxy& proxy) {
    static const std::regex wallTime(" ok +[0-9]+ ms ");
    testing_support::TemporaryFolder folder;
    const std::string command = "SDL_AUDIODRIVER=dummy '" + std::string(POMELINE_EXECUTABLE) +
                                "' --headless --autoplay first --autoplay-until loginbonus --data-dir '" +
                                folder.path() + "' --server-url '" + proxy.getUrl() + "' 2>/dev/null";
    Played played;
    FILE* output = popen(command.c_str(), "r");
    if (!output) return played;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, output)) {
        const std::string line(buffer);
        played.lines += line;
        if (line.rfind("autoplay: stage ", 0) == 0 || line.rfind("autoplay: every stage", 0) == 0)
            played.states.push_back(std::regex_replace(line, wallTime, " ok "));
    }
    const int status = pclose(output);
    played.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return played;
}

} // namespace

TEST(SlowReplyTest, ALoginReplySlowerThanAnyPatiencePlaysTheSameFramesAndStates) {
    testing_support::TemporaryFolder serverFolder;
    killtest::DevServerProcess server(DEVSERVER_PROGRAM, serverFolder.path());
    ASSERT_FALSE(server.getUrl().empty());
    const SlowReplyProxy atOnce(server.getUrl(), "");
    const Played reference = playThrough(atOnce);
    ASSERT_EQ(reference.status, 0) << reference.lines;
    // The login after the tutorial brings the first day's bonus, which the last stage takes.
    const SlowReplyProxy slow(server.getUrl(), "POST /api/login/ ");
    const Played held = playThrough(slow);
    ASSERT_TRUE(slow.heldAReply()) << held.lines;
    ASSERT_EQ(held.status, 0) << held.lines;
    EXPECT_EQ(held.states, reference.states) << held.lines;
}
