/*
 * Exercises the development server on two levels, in this process and as a separately started
 * program, over real loopback connections. Fixture tests talk to a DevServer living in the test
 * process, so both sides read the same engine::Clock and a test can move the server's day by
 * moving its own clock. Well-formed calls go through the engine's HttpClient while frames are
 * stepped; malformed, unfinished or path-sensitive requests are written by hand with rawExchange
 * or RawClient. HoldingServer pins handlers of a bare LoopbackServer to test overload, and
 * RunningProgram forks the real executable and learns its port from the first line it prints.
 */
#include <gtest/gtest.h>
#include <picojson.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <optional>
#include <set>

#include "engine/base/Clock.h"
#include "engine/platform/network/HttpClient.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/devserver/DevServer.h"

namespace {

namespace fs = std::filesystem;
using network_testing::stepFramesUntil;

// 1,700,006,400 is exactly 19,676 × 86,400, so adding whole multiples of oneDay lands on midnight
// again, and the login-day expectations below depend on that.
constexpr std::int32_t dayStart = 1'700'006'400; // a midnight, UTC
constexpr std::int32_t oneDay = 24 * 60 * 60;

// A default Reply, with code 0, stands for no answer at all; a real HTTP status is never 0. The
// body is kept beside the parsed JSON so that exact bytes can be compared.
struct Reply {
    long code = 0;
    picojson::value json;
    std::string body;
};

// Sends bytes as they are, so paths reach the server without a client's clean-up.
std::string rawExchange(std::uint16_t port, const std::string& request) {
    // Returns an empty string when the connection fails, which no check for a status line can
    // match.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
    ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
    // Reads until the server closes or the connection fails, not until a reply is complete. A
    // request should therefore carry "Connection: close" or be one the server closes on its own;
    // otherwise the call lasts as long as the server keeps the idle connection.
    std::string reply;
    char buffer[4096];
    ssize_t received;
    while ((received = ::recv(socket, buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, static_cast<std::size_t>(received));
    ::close(socket);
    return reply;
}

// Gives each test its own folder, database and running server. Tests that need other settings
// reset server_ and build a new one on the same folder.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixed at 10:00 UTC, well away from midnight, so a slow run cannot slip into the next
        // login day by itself.
        engine::Clock::setFixedTime(dayStart + 10 * 60 * 60);
        ASSERT_TRUE(server_->start());
    }
    void TearDown() override {
        // The clock is state of the whole process, so both the fixed time and the offset are
        // cleared; otherwise a later test would start with the time this one left behind.
        engine::Clock::clearFixedTime();
        engine::Clock::setOffset(0);
    }

    Reply post(const std::string& path, std::string body = {}) {
        return exchange(path, engine::HttpMethod::Post, std::move(body));
    }

    // Turns the asynchronous client into a blocking call: the callback fills the local optional,
    // and frames are stepped here until it has a value.
    Reply exchange(const std::string& path, engine::HttpMethod method, std::string body = {}) {
        std::optional<Reply> reply;
        engine::HttpRequest* request = engine::HttpRequest::create();
        request->setUrl(server_->getBaseUrl() + path);
        request->setMethod(method);
        request->setRequestData(std::move(body));
        request->setResponseCallback(nullptr, [&reply](engine::HttpClient*, engine::HttpResponse* response) {
            // The parse result is ignored because file contents and error replies need not be
            // JSON; tests of those look at code and body instead.
            Reply received{.code = response->getResponseCode(), .json = {}, .body = response->getResponseData()};
            picojson::parse(received.json, received.body);
            reply = std::move(received);
        });
        engine::HttpClient::getInstance().send(request);
        stepFramesUntil([&reply] { return reply.has_value(); });
        // If the wait ended without a reply, the caller gets code 0 and an empty body, and its
        // status check fails.
        return reply.value_or(Reply{});
    }

    // Returns the new account's id, or an empty string when the reply object has no "uuid".
    std::string createAccount() {
        const Reply reply = post("/api/account/");
        return reply.json.contains("uuid") ? reply.json.get("uuid").to_str() : std::string{};
    }

    // The login count, or -1 when the server refused the login.
    std::int64_t loginCount(const std::string& uuid) {
        const Reply reply = post("/api/login/", "uuid=" + uuid);
        // The status has to be checked before "data" is read, because a refused login carries null
        // there and has no count to extract.
        if (!reply.json.get("status").is<bool>() || !reply.json.get("status").get<bool>()) return -1;
        // The server runs in this process on the same clock, so its timestamp must match to the
        // second. This holds only while the clock is fixed.
        EXPECT_EQ(reply.json.get("data").get("timestamp").get<std::int64_t>(), engine::Clock::now());
        return reply.json.get("data").get("count").get<std::int64_t>();
    }

    // Declaration order matters: server_ takes its paths from folder_, so the folder must be built
    // first, and in reverse order the server is destroyed before the folder it uses.
    testing_support::TemporaryFolder folder_;
    testing_support::LogCapture log_;
    // Port 0 lets the system pick a free port, so parallel runs do not collide; tests ask the
    // server for the actual one.
    std::unique_ptr<devserver::DevServer> server_ = std::make_unique<devserver::DevServer>(devserver::DevServerSettings{
        .port = 0, .databasePath = folder_.path() + "accounts.sqlite", .packageFolder = folder_.path() + "package"});
};

// In the 36-character form, index 14 is the version digit and index 19 the variant digit, whose
// two top bits are 10, giving 8, 9, a or b. The set shrinks below 20 if an id repeats.
TEST_F(DevServerTest, IssuesDistinctRandomVersion4Uuids) {
    std::set<std::string> issued;
    for (int i = 0; i < 20; ++i) {
        const std::string uuid = createAccount();
        ASSERT_TRUE(devserver::isWellFormedUuid(uuid)) << uuid;
        EXPECT_EQ(uuid[14], '4');
        EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos);
        issued.insert(uuid);
    }
    EXPECT_EQ(issued.size(), 20u);
}

// A login's count is the number of distinct days with a login so far when it is the first of its
// day, and 0 when the day has already been counted.
TEST_F(DevServerTest, CountsDistinctLoginDaysOnTheFirstLoginOfEachDay) {
    const std::string uuid = createAccount();
    struct Step {
        std::int32_t secondsLater;
        std::int64_t count;
    };
    const std::vector<Step> steps = {
        {0, 1},                          // day 0, 10:00: first login ever
        {60, 0},                         // 10:01 the same day
        {oneDay, 2},                     // day 1, 10:01
        {8 * 60 * 60, 0},                // day 1, 18:01
        {3 * oneDay, 3},                 // day 4: days without a login do not count
        {5 * 60 * 60 + 58 * 60 + 59, 0}, // day 4, 23:59:59
        {1, 4},                          // day 5, 00:00:00
    };
    for (const Step& step : steps) {
        // Advances add up, so each step starts from the moment of the one before. The sixth goes
        // from 18:01:00 to 23:59:59 and the seventh crosses midnight by a single second.
        engine::Clock::advance(step.secondsLater);
        SCOPED_TRACE(engine::Clock::now());
        EXPECT_EQ(loginCount(uuid), step.count);
    }
}

// A refusal is not an HTTP error: the code stays 200 and the exact body carries the false status.
TEST_F(DevServerTest, RefusesUnknownAndMalformedAccountIds) {
    // Puts a row in the database, so a lookup that matched too much, such as one fooled by the
    // quoted OR in the last body, would have an account to find.
    createAccount();
    const std::vector<std::string> bodies = {
        "uuid=" + devserver::makeRandomUuid(),
        "uuid=not-a-uuid",
        "uuid=",
        "",
        "id=0f8e5c3a-1b2c-4d5e-8f90-123456789abc",
        "uuid=0f8e5c3a-1b2c-4d5e-8f90-123456789abc' OR '1'='1",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        const Reply reply = post("/api/login/", body);
        EXPECT_EQ(reply.code, 200);
        EXPECT_EQ(reply.body, R"({"data":null,"status":false})");
    }
}

// The second count can only be 2 if both the account and its first login day were read back from
// the database file.
TEST_F(DevServerTest, AccountsOutliveARestart) {
    const std::string uuid = createAccount();
    EXPECT_EQ(loginCount(uuid), 1);
    // The old server must go before the new one is built. Assigning directly would construct the
    // second while the first still had the same database in use.
    server_.reset();
    server_ = std::make_unique<devserver::DevServer>(devserver::DevServerSettings{
        .port = 0, .databasePath = folder_.path() + "accounts.sqlite", .packageFolder = {}});
    ASSERT_TRUE(server_->start());
    engine::Clock::advance(oneDay);
    EXPECT_EQ(loginCount(uuid), 2);
}

// Without clockControl the path answers like an unknown one, and the requested jump of five days
// must leave the shared clock untouched.
TEST_F(DevServerTest, KnowsNoClockControlUnlessAskedFor) {
    const std::int32_t before = engine::Clock::now();
    const Reply reply = post("/dev/clock", "now=" + std::to_string(before + 5 * oneDay));
    EXPECT_EQ(reply.code, 404);
    EXPECT_EQ(engine::Clock::now(), before);
}

// Each POST must put the clock at an absolute moment and freeze it there, and login days must
// follow that moment instead of real time.
TEST_F(DevServerTest, AControlledClockStandsWhereItIsSetAndMovesTheLoginDays) {
    server_.reset();
    server_ = std::make_unique<devserver::DevServer>(
        devserver::DevServerSettings{.port = 0,
                                     .databasePath = folder_.path() + "accounts.sqlite",
                                     .packageFolder = {},
                                     .limits = {},
                                     .clockControl = true});
    ASSERT_TRUE(server_->start());
    // Starts from a running clock one hour behind, so the first setting has to replace both the
    // running time and the offset. If the offset survived, now() would come out 3600 seconds too
    // early.
    engine::Clock::clearFixedTime();
    engine::Clock::setOffset(-3600);
    const std::string uuid = createAccount();
    struct Step {
        std::int32_t moment;
        std::int64_t count;
    };
    // The fourth moment is day 3 at 23:59:59, still the day counted at its midnight, so it yields
    // 0. Jumping on to day 9 adds one to the count, not five or six.
    const std::vector<Step> steps = {
        {dayStart + 2 * oneDay + 60, 1}, // its offset dropped: the moment itself
        {dayStart + 2 * oneDay + 120, 0}, {dayStart + 3 * oneDay, 2},
        {dayStart + 4 * oneDay - 1, 0},   {dayStart + 9 * oneDay, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.moment);
        const Reply set = post("/dev/clock", "now=" + std::to_string(step.moment));
        EXPECT_EQ(set.code, 200) << set.body;
        EXPECT_EQ(set.body, R"({"now":)" + std::to_string(step.moment) + "}");
        EXPECT_EQ(engine::Clock::now(), step.moment);
        // The clock stands still between two settings.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(loginCount(uuid), step.count);
    }

    const std::int32_t standing = engine::Clock::now();
    // Covers a missing value, text, trailing characters, a lone sign, a number beyond the 32-bit
    // range (99999999999 against 2147483647) and a wrong key. Each must be refused before the
    // clock is touched.
    for (const char* body : {"", "now=", "now=soon", "now=12x", "now=-", "now=99999999999", "then=5"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(post("/dev/clock", body).code, 400);
        EXPECT_EQ(engine::Clock::now(), standing);
    }
    // The path exists but accepts no GET, hence 405 and not the 404 of a server without clock
    // control.
    EXPECT_EQ(exchange("/dev/clock", engine::HttpMethod::Get).code, 405);
}

TEST_F(DevServerTest, ServesPackageFilesWholeAndByRange) {
    folder_.write("package/data/notes.txt", "0123456789");
    const Reply whole = exchange("/package/data/notes.txt", engine::HttpMethod::Get);
    EXPECT_EQ(whole.code, 200);
    EXPECT_EQ(whole.body, "0123456789");

    // An open-ended range from byte 4 of a 10-byte file covers bytes 4 to 9, so six bytes,
    // "456789", must follow the blank line directly.
    const std::string ranged = rawExchange(server_->getPort(), "GET /package/data/notes.txt HTTP/1.1\r\n"
                                                               "Range: bytes=4-\r\nConnection: close\r\n\r\n");
    // Searching backwards from position 0 can only match at the start, so rfind(text, 0) == 0
    // means "begins with"; the tests below use the same idiom.
    EXPECT_EQ(ranged.rfind("HTTP/1.1 206", 0), 0u) << ranged;
    EXPECT_NE(ranged.find("Content-Range: bytes 4-9/10"), std::string::npos);
    EXPECT_TRUE(ranged.ends_with("\r\n\r\n456789"));

    EXPECT_EQ(exchange("/package/missing.txt", engine::HttpMethod::Get).code, 404);
    EXPECT_EQ(exchange("/api/login/", engine::HttpMethod::Get).code, 405);
}

TEST_F(DevServerTest, NeverServesOutsideThePackageFolder) {
    folder_.write("package/data/notes.txt", "inside");
    // Lies in the parent of the package folder, exactly where the climbing paths below would lead
    // if they were followed.
    folder_.write("secret.txt", "outside");
    // "%2e" decodes to a dot and "%2f" to a slash, so the encoded paths climb only after decoding.
    // They need rawExchange because an HTTP client might tidy them before sending.
    for (const char* path : {"/package/../secret.txt", "/package/%2e%2e/secret.txt", "/package/data/../../secret.txt",
                             "/package//secret.txt", "/package/data%2f..%2f..%2fsecret.txt"}) {
        SCOPED_TRACE(path);
        const std::string reply =
            rawExchange(server_->getPort(), std::string("GET ") + path + " HTTP/1.1\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u) << reply;
        EXPECT_EQ(reply.find("outside"), std::string::npos);
    }
}

/// A connection made by hand, for clients that misbehave.
class RawClient {
public:
    // SOCK_CLOEXEC keeps the descriptor out of programs started later by RunningProgram, where an
    // inherited copy would hold the connection open after close().
    explicit RawClient(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // No receive deadline: a loaded machine may answer late, and a server that keeps a connection open
        // for ever is stopped by the test runner's time limit.
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(socket_); }
    // The object owns its descriptor, and a copy would close it twice. This is why the tests keep
    // clients in unique_ptr when they need a vector of them.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool isConnected() const { return connected_; }
    // MSG_NOSIGNAL turns a send to a closed peer into an error result instead of a SIGPIPE that
    // would end the test process. The result is ignored; what the server did shows when receiving.
    void send(std::string_view bytes) { ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    /// What arrives until the server closes; `closed` false when the connection failed instead.
    std::string receiveAll(bool& closed) {
        std::string reply;
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t received = ::recv(socket_, buffer, sizeof buffer, 0);
            if (received > 0) {
                reply.append(buffer, static_cast<std::size_t>(received));
                continue;
            }
            // A reset counts as closed too, since TCP may send one when a server closes with
            // request bytes still unread. errno is looked at only after a failed recv, as a result
            // of 0 short-circuits the test.
            closed = received == 0 || errno == ECONNRESET;
            return reply;
        }
    }
    /// Bytes after the head of a reply that the server closes, counted without keeping them.
    std::uint64_t bodyBytes() {
        std::uint64_t total = 0;
        std::string head;
        char buffer[64 * 1024];
        ssize_t received;
        while ((received = ::recv(socket_, buffer, sizeof buffer, 0)) > 0) {
            // Chunks are collected until the blank line appears, which may be split across two
            // reads. If the first chunk has 300 bytes and the blank line starts at 120, then 300 -
            // 120 - 4 = 176 body bytes are counted; later chunks count in full.
            if (head.size() < 4 || head.find("\r\n\r\n") == std::string::npos) {
                head.append(buffer, static_cast<std::size_t>(received));
                const std::size_t end = head.find("\r\n\r\n");
                if (end != std::string::npos) total += head.size() - end - 4;
                continue;
            }
            total += static_cast<std::uint64_t>(received);
        }
        return total;
    }

private:
    int socket_;
    bool connected_ = false;
};

// Each case stops at a different stage of a request, and the server must end the connection by
// itself. The last one is a complete request without "Connection: close", so it is answered and
// then has to time out as idle.
TEST_F(DevServerTest, ClosesIdleAndUnfinishedConnections) {
    server_.reset();
    // The short idle timeout of 300 ms lets the five cases, run one after another, finish quickly.
    server_ = std::make_unique<devserver::DevServer>(
        devserver::DevServerSettings{.port = 0,
                                     .databasePath = folder_.path() + "accounts.sqlite",
                                     .packageFolder = folder_.path() + "package",
                                     .limits = {.idleTimeout = std::chrono::milliseconds(300), .maxConnections = 8}});
    ASSERT_TRUE(server_->start());
    folder_.write("package/a.txt", "a");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"nothing sent", ""},
        {"half a request line", "GET /package/a.t"},
        {"headers that never end", "GET /package/a.txt HTTP/1.1\r\nHost: x\r\n"},
        {"a body shorter than its length", "POST /api/login/ HTTP/1.1\r\nContent-Length: 40\r\n\r\nuuid="},
        {"idle after a whole request", "GET /package/a.txt HTTP/1.1\r\n\r\n"},
    };
    for (const auto& [name, sent] : cases) {
        SCOPED_TRACE(name);
        RawClient client(server_->getPort());
        ASSERT_TRUE(client.isConnected());
        client.send(sent);
        // The server closes it (a server that never did would keep this test waiting).
        bool closed = false;
        client.receiveAll(closed);
        EXPECT_TRUE(closed);
    }
}

// Opens 40 rounds of four unfinished requests, 160 connections in all, and keeps them open while a
// new client asks for an account.
TEST_F(DevServerTest, IdleAndHalfSentConnectionsLeaveTheServerServing) {
    folder_.write("package/a.txt", "a");
    // Far more than there are threads to handle requests (32): each waits for the rest of its request.
    const std::vector<std::string> unfinished = {
        "",
        "GET /package/a.t",
        "GET /package/a.txt HTTP/1.1\r\nHost: x\r\n",
        "POST /api/login/ HTTP/1.1\r\nContent-Length: 40\r\n\r\nuuid=",
    };
    std::vector<std::unique_ptr<RawClient>> waiting;
    for (int i = 0; i < 40; ++i) {
        for (const std::string& sent : unfinished) {
            waiting.push_back(std::make_unique<RawClient>(server_->getPort()));
            waiting.back()->send(sent);
        }
    }
    const std::string reply = rawExchange(
        server_->getPort(), "POST /api/account/ HTTP/1.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_NE(reply.find("\"uuid\":"), std::string::npos) << reply;
    // A waiting connection that finishes its request is answered too.
    waiting[1]->send("xt HTTP/1.1\r\nConnection: close\r\n\r\n");
    // Index 1 is the first round's "GET /package/a.t"; the bytes just sent complete it to a
    // request for a.txt.
    bool closed = false;
    EXPECT_EQ(waiting[1]->receiveAll(closed).rfind("HTTP/1.1 200", 0), 0u);
}

/// A loopback server whose "/hold" requests wait until the test lets them go.
class HoldingServer {
public:
    explicit HoldingServer(std::size_t handlers)
        : server_([this](const devserver::ServerRequest& request,
                         devserver::ServerConnection& connection) { handle(request, connection); },
                  {.idleTimeout = std::chrono::seconds(30), .maxConnections = handlers}) {
        // Started in the body, once the members that handle() uses exist.
        server_.start();
    }
    ~HoldingServer() {
        // Release must come before stop: a handler still waiting for released_ would otherwise
        // have nothing left to wake it.
        release();
        server_.stop();
    }
    HoldingServer(const HoldingServer&) = delete;
    HoldingServer& operator=(const HoldingServer&) = delete;
    std::uint16_t port() const { return server_.getPort(); }
    void waitUntilHolding(int count) {
        // Returns once that many "/hold" requests are inside a handler, so a test knows the
        // handlers are occupied without guessing with a sleep. The count is never lowered.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return holding_ == count; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        // Stays true for the rest of the object's life, so later "/hold" requests pass straight
        // through.
        released_ = true;
        changed_.notify_all();
    }

private:
    void handle(const devserver::ServerRequest& request, devserver::ServerConnection& connection) {
        if (request.path == "/hold") {
            // The lock is scoped to this block, and waiting gives it up, so several handlers can
            // be held at once and replies are sent without it.
            std::unique_lock lock(mutex_);
            ++holding_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        }
        connection.sendReply({.status = 200, .contentType = "text/plain", .body = "done", .headers = {}});
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int holding_ = 0;
    bool released_ = false;
    // Declared last so that it is destroyed first, while the mutex, the condition variable and the
    // flags its handlers use still exist.
    devserver::LoopbackServer server_;
};

TEST(LoopbackServerTest, TurnsAwayRequestsBeyondItsHandlersAndServesAgainWhenTheyFinish) {
    testing_support::LogCapture log;
    HoldingServer server(4);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawClient>(server.port()));
        held.back()->send("GET /hold HTTP/1.1\r\nConnection: close\r\n\r\n");
    }
    // Needed before the overload check: until all four handlers are taken, another request could
    // still be served with 200.
    server.waitUntilHolding(4);
    for (int i = 0; i < 5; ++i) {
        // The request does not ask for the connection to be closed, and rawExchange reads to the
        // end, so the server has to close after its 503 by itself.
        const std::string reply = rawExchange(server.port(), "GET /other HTTP/1.1\r\n\r\n");
        EXPECT_EQ(reply.rfind("HTTP/1.1 503", 0), 0u) << reply;
    }
    server.release();
    for (auto& client : held) {
        bool closed = false;
        EXPECT_EQ(client->receiveAll(closed).rfind("HTTP/1.1 200", 0), 0u);
        EXPECT_TRUE(closed);
    }
    // Each held request has been answered and closed: its handler is free again, as soon as its thread
    // has noticed (a loaded machine may take a moment).
    std::string reply;
    // Only a 503 or an empty reply is retried; any other answer ends the loop and is judged below.
    while (reply.rfind("HTTP/1.1 503", 0) == 0 || reply.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        reply = rawExchange(server.port(), "GET /other HTTP/1.1\r\nConnection: close\r\n\r\n");
    }
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
}

/// A request for "/package/a.txt" whose head (the text before its blank line) is `headBytes` long.
std::string requestWithHeadOf(std::size_t headBytes) {
    // The filler makes the head exactly headBytes long, and the four bytes of the blank line come
    // on top. The fixed start is 58 bytes, so a 16,384-byte head gets 16,326 filler bytes;
    // headBytes must not be smaller than the start, or the unsigned subtraction wraps.
    const std::string start = "GET /package/a.txt HTTP/1.1\r\nConnection: close\r\nX-Filler: ";
    return start + std::string(headBytes - start.size(), 'f') + "\r\n\r\n";
}

TEST_F(DevServerTest, RefusesRequestHeadsOver16KiB) {
    folder_.write("package/a.txt", "a");
    // The first two cases pin the limit to the byte. The last cuts off the closing blank line, so
    // the server must refuse on size alone without waiting for the head to end.
    const struct {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"a head of 16 KiB", requestWithHeadOf(16 * 1024), "HTTP/1.1 200"},
        {"one byte more", requestWithHeadOf(16 * 1024 + 1), "HTTP/1.1 431"},
        {"80 KiB", requestWithHeadOf(80 * 1024), "HTTP/1.1 431"},
        {"20 KiB of a head that has not ended", requestWithHeadOf(20 * 1024).substr(0, 20 * 1024), "HTTP/1.1 431"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reply = rawExchange(server_->getPort(), c.request);
        EXPECT_EQ(reply.rfind(c.status, 0), 0u) << reply.substr(0, 80);
    }
}

/// The development server program, started as the team starts it.
class RunningProgram {
public:
    /// `addressSpaceBytes` limits the child's memory when not 0.
    RunningProgram(std::vector<std::string> arguments, rlim_t addressSpaceBytes = 0) {
        int output[2];
        if (::pipe(output) != 0) return;
        // Becomes argv[0], as execv expects the program's own name first.
        arguments.insert(arguments.begin(), DEVSERVER_PROGRAM);
        // Everything the child needs is made before the fork: it may only exec.
        std::vector<char*> argv;
        // These pointers refer into the strings of arguments, which must not change between here
        // and the exec.
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            // Set in the child only; the limit survives the exec and so applies to the server, not
            // to the test process.
            if (addressSpaceBytes != 0) {
                const rlimit limit{.rlim_cur = addressSpaceBytes, .rlim_max = addressSpaceBytes};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            ::execv(DEVSERVER_PROGRAM, argv.data());
            // Reached only when the exec failed. _Exit skips exit handlers and stream flushing,
            // which belong to the parent's copy of the process.
            std::_Exit(127);
        }
        ::close(output[1]);
        // Blocks until the server announces itself, which also means it is ready for connections.
        // If the child dies first, the read reports end of file, because the parent has closed its
        // own write end.
        char c;
        while (::read(output[0], &c, 1) == 1 && c != '\n')
            firstLine_.push_back(c);
        ::close(output[0]);
        // With any other first line the port stays 0; tests assert on that and print the line as
        // the reason.
        const std::string prefix = "listening on http://127.0.0.1:";
        if (firstLine_.rfind(prefix, 0) == 0)
            port_ = static_cast<std::uint16_t>(std::stoi(firstLine_.substr(prefix.size())));
    }
    ~RunningProgram() {
        // After an explicit stop() the child has been reaped, so waitpid fails, isRunning() is
        // false and no second signal goes to that process id.
        if (pid_ > 0 && isRunning()) stop();
    }

    std::uint16_t port() const { return port_; }
    const std::string& firstLine() const { return firstLine_; }
    bool isRunning() const {
        int status = 0;
        // With WNOHANG, 0 means the child exists and has not ended. A child that has ended is
        // reaped by this call, so its exit status is no longer available to stop().
        return ::waitpid(pid_, &status, WNOHANG) == 0;
    }
    /// A line of /proc/<pid>/status as a number ("VmHWM" in kB, "Threads").
    long statusValue(const std::string& key) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        // The colon keeps a key from matching a longer name, and stol skips the padding and stops
        // before a unit such as "kB".
        while (std::getline(status, line))
            if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
        return -1;
    }
    /// SIGTERM; the exit status, or -1 when it did not exit by itself.
    int stop() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // A process killed by the signal did not exit normally and gives -1, so the tests
        // expecting 0 also prove that the program handles SIGTERM.
        if (::waitpid(pid_, &status, 0) != pid_ || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string firstLine_;
};

TEST(DevServerProgramTest, StartsOnAFreePortAnswersAndStopsOnSigterm) {
    testing_support::TemporaryFolder folder;
    RunningProgram program({"--port", "0", "--data", folder.path() + "data"});
    ASSERT_NE(program.port(), 0) << program.firstLine();
    const std::string reply =
        rawExchange(program.port(), "POST /api/account/ HTTP/1.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_NE(reply.find("\"uuid\":"), std::string::npos) << reply;
    EXPECT_TRUE(fs::exists(folder.path() + "data/accounts.sqlite"));
    EXPECT_EQ(program.stop(), 0);
}

TEST(DevServerProgramTest, AnswersTheClockControlOnlyWithItsFlag) {
    // The body "now=1800000000" is 4 + 10 = 14 bytes, matching Content-Length. It moves the clock
    // of the child process only, so nothing needs restoring here.
    const std::string setClock =
        "POST /dev/clock HTTP/1.1\r\nContent-Length: 14\r\nConnection: close\r\n\r\nnow=1800000000";
    for (const bool controlled : {false, true}) {
        SCOPED_TRACE(controlled);
        testing_support::TemporaryFolder folder;
        std::vector<std::string> arguments = {"--port", "0", "--data", folder.path() + "data"};
        if (controlled) arguments.push_back("--clock-control");
        RunningProgram program(arguments);
        ASSERT_NE(program.port(), 0) << program.firstLine();
        const std::string reply = rawExchange(program.port(), setClock);
        EXPECT_EQ(reply.rfind(controlled ? "HTTP/1.1 200" : "HTTP/1.1 404", 0), 0u) << reply;
        EXPECT_EQ(reply.find(R"({"now":1800000000})") != std::string::npos, controlled) << reply;
        EXPECT_EQ(program.stop(), 0);
    }
}

TEST(DevServerProgramTest, StreamsLargeFilesWithoutHoldingThemInMemory) {
    testing_support::TemporaryFolder folder;
    // 256 MiB is well above the 96 MiB allowed below, so a server that loaded the file whole could
    // not pass.
    constexpr std::uint64_t size = 256ull * 1024 * 1024;
    // Sparse: a quarter of a gigabyte to serve without using the disk.
    const std::string big = folder.write("package/big.bin", "");
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(size)), 0);
    RunningProgram program({"--port", "0", "--data", folder.path() + "data", "--package", folder.path() + "package"});
    ASSERT_NE(program.port(), 0) << program.firstLine();
    {
        RawClient whole(program.port());
        whole.send("GET /package/big.bin HTTP/1.1\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(whole.bodyBytes(), size);
    }
    {
        RawClient ranged(program.port());
        ranged.send("GET /package/big.bin HTTP/1.1\r\nRange: bytes=1000-\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(ranged.bodyBytes(), size - 1000);
    }
    // VmHWM is the peak and not the current value, so reading it after both transfers still
    // catches them. It must be read before stop(), when the process still has its /proc entry.
    const long peakKilobytes = program.statusValue("VmHWM");
    // Guards the next check, which the -1 of a missing value would also satisfy.
    EXPECT_GT(peakKilobytes, 0);
    EXPECT_LT(peakKilobytes, 96 * 1024) << "peak resident memory in kB";
    EXPECT_EQ(program.stop(), 0);
}

TEST(DevServerProgramTest, AClientLeavingMidFileLeavesTheServerServing) {
    testing_support::TemporaryFolder folder;
    // Far more than the socket buffers hold, so the server is still sending when the client goes.
    const std::string big = folder.write("package/big.bin", "");
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(64ull * 1024 * 1024)), 0);
    RunningProgram program({"--port", "0", "--data", folder.path() + "data", "--package", folder.path() + "package"});
    ASSERT_NE(program.port(), 0) << program.firstLine();
    for (int client = 0; client < 3; ++client) {
        // Uses a plain socket because RawClient only reads to the end, while this client must
        // leave after the first bytes.
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(program.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const std::string request = "GET /package/big.bin HTTP/1.1\r\n\r\n";
        ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        EXPECT_GT(::recv(socket, buffer, sizeof buffer, 0), 0); // the head and the first bytes, then it goes
        ::close(socket);
    }
    // Give the server the moment it needs to run into the closed sockets.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The departed clients' files ran into closed sockets; the server answers on.
    const std::string reply =
        rawExchange(program.port(), "POST /api/account/ HTTP/1.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_NE(reply.find("\"uuid\":"), std::string::npos) << reply;
    // Writing to a closed socket raises SIGPIPE, which by default ends a process; the server must
    // still be alive after three such clients.
    EXPECT_TRUE(program.isRunning());
    EXPECT_EQ(program.stop(), 0);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro, while Clang answers through __has_feature. That test is nested because a
// compiler without __has_feature could not parse it in the same condition.
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

TEST(DevServerProgramTest, HundredsOfIdleConnectionsUnderAMemoryLimitLeaveItServing) {
    if (addressSanitizer) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
    testing_support::TemporaryFolder folder;
    RunningProgram program({"--port", "0", "--data", folder.path() + "data"}, 1024ull * 1024 * 1024);
    ASSERT_NE(program.port(), 0) << program.firstLine();
    std::vector<std::unique_ptr<RawClient>> idle;
    // Without a cap each would take a thread and its stack: 1.6 GB of address space.
    for (int i = 0; i < 200; ++i)
        idle.push_back(std::make_unique<RawClient>(program.port()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(program.isRunning());
    // Far fewer threads than the 200 open connections, which shows that an idle connection does
    // not get one of its own.
    EXPECT_LE(program.statusValue("Threads"), 40);
    // Closes the clients' ends. The server may take a moment to notice, so the loop below accepts
    // failed or refused attempts until an account is issued.
    idle.clear();
    std::string reply;
    while (reply.find("\"uuid\":") == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        reply = rawExchange(program.port(),
                            "POST /api/account/ HTTP/1.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    EXPECT_NE(reply.find("\"uuid\":"), std::string::npos) << reply;
    EXPECT_EQ(program.stop(), 0);
}

} // namespace
