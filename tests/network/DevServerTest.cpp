#include <gtest/gtest.h>
#include <picojson.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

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

constexpr std::int32_t dayStart = 1'700'006'400; // a midnight, UTC
constexpr std::int32_t oneDay = 24 * 60 * 60;

struct Reply {
    long code = 0;
    picojson::value json;
    std::string body;
};

// Sends bytes as they are, so paths reach the server without a client's clean-up.
std::string rawExchange(std::uint16_t port, const std::string& request) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
    ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    ssize_t received;
    while ((received = ::recv(socket, buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, static_cast<std::size_t>(received));
    ::close(socket);
    return reply;
}

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Clock::setFixedTime(dayStart + 10 * 60 * 60);
        ASSERT_TRUE(server_->start());
    }
    void TearDown() override { engine::Clock::clearFixedTime(); }

    Reply post(const std::string& path, std::string body = {}) {
        return exchange(path, engine::HttpMethod::Post, std::move(body));
    }

    Reply exchange(const std::string& path, engine::HttpMethod method, std::string body = {}) {
        std::optional<Reply> reply;
        engine::HttpRequest* request = engine::HttpRequest::create();
        request->setUrl(server_->getBaseUrl() + path);
        request->setMethod(method);
        request->setRequestData(std::move(body));
        request->setResponseCallback(nullptr, [&reply](engine::HttpClient*, engine::HttpResponse* response) {
            Reply received{.code = response->getResponseCode(), .json = {}, .body = response->getResponseData()};
            picojson::parse(received.json, received.body);
            reply = std::move(received);
        });
        engine::HttpClient::getInstance().send(request);
        stepFramesUntil([&reply] { return reply.has_value(); });
        return reply.value_or(Reply{});
    }

    std::string createAccount() {
        const Reply reply = post("/api/account/");
        return reply.json.contains("uuid") ? reply.json.get("uuid").to_str() : std::string{};
    }

    // The login count, or -1 when the server refused the login.
    std::int64_t loginCount(const std::string& uuid) {
        const Reply reply = post("/api/login/", "uuid=" + uuid);
        if (!reply.json.get("status").is<bool>() || !reply.json.get("status").get<bool>()) return -1;
        EXPECT_EQ(reply.json.get("data").get("timestamp").get<std::int64_t>(), engine::Clock::now());
        return reply.json.get("data").get("count").get<std::int64_t>();
    }

    testing_support::TemporaryFolder folder_;
    testing_support::LogCapture log_;
    std::unique_ptr<devserver::DevServer> server_ = std::make_unique<devserver::DevServer>(devserver::DevServerSettings{
        .port = 0, .databasePath = folder_.path() + "accounts.sqlite", .packageFolder = folder_.path() + "package"});
};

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
        engine::Clock::advance(step.secondsLater);
        SCOPED_TRACE(engine::Clock::now());
        EXPECT_EQ(loginCount(uuid), step.count);
    }
}

TEST_F(DevServerTest, RefusesUnknownAndMalformedAccountIds) {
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

TEST_F(DevServerTest, AccountsOutliveARestart) {
    const std::string uuid = createAccount();
    EXPECT_EQ(loginCount(uuid), 1);
    server_.reset();
    server_ = std::make_unique<devserver::DevServer>(devserver::DevServerSettings{
        .port = 0, .databasePath = folder_.path() + "accounts.sqlite", .packageFolder = {}});
    ASSERT_TRUE(server_->start());
    engine::Clock::advance(oneDay);
    EXPECT_EQ(loginCount(uuid), 2);
}

TEST_F(DevServerTest, ServesPackageFilesWholeAndByRange) {
    folder_.write("package/data/notes.txt", "0123456789");
    const Reply whole = exchange("/package/data/notes.txt", engine::HttpMethod::Get);
    EXPECT_EQ(whole.code, 200);
    EXPECT_EQ(whole.body, "0123456789");

    const std::string ranged = rawExchange(server_->getPort(), "GET /package/data/notes.txt HTTP/1.1\r\n"
                                                               "Range: bytes=4-\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(ranged.rfind("HTTP/1.1 206", 0), 0u) << ranged;
    EXPECT_NE(ranged.find("Content-Range: bytes 4-9/10"), std::string::npos);
    EXPECT_TRUE(ranged.ends_with("\r\n\r\n456789"));

    EXPECT_EQ(exchange("/package/missing.txt", engine::HttpMethod::Get).code, 404);
    EXPECT_EQ(exchange("/api/login/", engine::HttpMethod::Get).code, 405);
}

TEST_F(DevServerTest, NeverServesOutsideThePackageFolder) {
    folder_.write("package/data/notes.txt", "inside");
    folder_.write("secret.txt", "outside");
    for (const char* path : {"/package/../secret.txt", "/package/%2e%2e/secret.txt", "/package/data/../../secret.txt",
                             "/package//secret.txt", "/package/data%2f..%2f..%2fsecret.txt"}) {
        SCOPED_TRACE(path);
        const std::string reply =
            rawExchange(server_->getPort(), std::string("GET ") + path + " HTTP/1.1\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(reply.rfind("HTTP/1.1 404", 0), 0u) << reply;
        EXPECT_EQ(reply.find("outside"), std::string::npos);
    }
}

TEST(DevServerProgramTest, StartsOnAFreePortAnswersAndStopsOnSigterm) {
    testing_support::TemporaryFolder folder;
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    // Everything the child needs is made before the fork: it may only exec.
    const std::string data = folder.path() + "data";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::execl(DEVSERVER_PROGRAM, DEVSERVER_PROGRAM, "--port", "0", "--data", data.c_str(),
                static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(output[1]);
    std::string line;
    char c;
    while (::read(output[0], &c, 1) == 1 && c != '\n')
        line.push_back(c);
    ::close(output[0]);
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const auto port = static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));

    const std::string reply =
        rawExchange(port, "POST /api/account/ HTTP/1.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_NE(reply.find("\"uuid\":"), std::string::npos) << reply;
    EXPECT_TRUE(fs::exists(folder.path() + "data/accounts.sqlite"));

    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
