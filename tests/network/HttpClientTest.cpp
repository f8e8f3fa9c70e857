/*
 * Drives an HTTP client against servers run by the test itself and checks what the response
 * callback receives and what the servers saw. The path is the same in most tests: a reply is
 * staged under a path, a request with a callback is sent, and frames are stepped on the test's
 * thread until the callback has filled a local record that the expectations then read. Without
 * that stepping an ordinary request would not be seen to finish, so a wait belongs between sending
 * and checking; shutdown is the exception, since it answers before it returns. A fixture holds the
 * log capture, the plain server and the client, built anew for each test, while TLS servers and
 * clients with special limits are made inside the tests that need them.
 */
#include <gtest/gtest.h>
#include <picojson.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/network/HttpClient.h"
#include "engine/platform/network/TransportPolicy.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using network_testing::Fault;
using network_testing::FaultServer;
using network_testing::StagedReply;
using network_testing::stepFramesUntil;

// A short no-progress limit keeps the stall cases quick, yet long enough that a loaded machine never starves a
// reply that is coming; a TLS handshake under the sanitizers gets all the time of the defaults.
engine::HttpClientSettings testSettings() {
    engine::HttpClientSettings settings;
    settings.timeouts = {.connect = std::chrono::seconds(30),
                         .noProgress = std::chrono::seconds(2),
                         .progressBytes = 1,
                         .overall = std::chrono::seconds(20)};
    // 64 KiB is 65536 bytes, the number FailuresNameTheirCause expects in the error text. The
    // oversized bodies in these tests, 128 KiB and 256 KiB, must stay above it, so change them
    // together.
    settings.maxBodyBytes = 64 * 1024;
    return settings;
}

// Starts with values that show whether the callback ran: the code is -1, while a failure without
// an HTTP status reports 0, so a check for 0 fails if nothing was called. A null client is both
// the starting value and the expected one for a destroyed client, so that test checks `called` as
// well.
struct Outcome {
    bool called = false;
    bool onMainThread = false;
    engine::HttpClient* client = nullptr;
    bool succeeded = false;
    long code = -1;
    std::string error;
    std::string body;
    int framesWaited = 0;
};

// How the game reads a login reply: a JSON object whose "status" is a boolean
// and whose "data", when the status is true, is an object with numeric
// "count" and "timestamp". Anything else is a failed reply.
enum class LoginReading { Failed, Refused, Accepted };

// Sorts a body by checks that go from the outside in, each one making the next access valid,
// because picojson's get<T>() requires that is<T>() holds. A true status with "data" missing or
// null reads as Refused, not Failed; data of another wrong type, such as 7, is Failed.
LoginReading readLoginReply(const std::string& body) {
    picojson::value root;
    // picojson::parse returns its error text, so an empty string means success. A truncated body
    // stops at the first test; a login wrapped in an array parses well and stops at the second.
    if (!picojson::parse(root, body).empty() || !root.is<picojson::object>()) return LoginReading::Failed;
    const picojson::object& reply = root.get<picojson::object>();
    const auto status = reply.find("status");
    if (status == reply.end() || !status->second.is<bool>()) return LoginReading::Failed;
    // A false status decides the result before "data" is looked at, so {"status": false, "data":
    // null} is Refused whatever the data holds.
    if (!status->second.get<bool>()) return LoginReading::Refused;
    const auto data = reply.find("data");
    if (data == reply.end() || data->second.is<picojson::null>()) return LoginReading::Refused;
    if (!data->second.is<picojson::object>()) return LoginReading::Failed;
    const picojson::object& fields = data->second.get<picojson::object>();
    // JSON numbers answer to is<double>() even when written as integers: 3 and 1700000000 pass,
    // while "3" and null do not.
    for (const char* name : {"count", "timestamp"}) {
        const auto field = fields.find(name);
        if (field == fields.end() || !field->second.is<double>()) return LoginReading::Failed;
    }
    return LoginReading::Accepted;
}

// GoogleTest builds a new fixture for each test, so staged replies, recorded requests and captured
// log lines do not carry over from one test to the next.
class HttpClientTest : public ::testing::Test {
protected:
    // Sends one request through client_ and blocks, stepping frames, until its callback has copied
    // the response into the Outcome. The values are copied out inside the callback, so the tests
    // need not hold on to the response. The default method is POST with an empty body.
    Outcome send(const std::string& url, engine::HttpMethod method = engine::HttpMethod::Post, std::string body = {}) {
        Outcome outcome;
        // Taken on the thread that runs the test and steps the frames; the callback compares its
        // own thread with this one.
        const std::thread::id mainThread = std::this_thread::get_id();
        engine::HttpRequest* request = engine::HttpRequest::create();
        request->setUrl(url);
        request->setMethod(method);
        request->setRequestData(std::move(body));
        // The lambda writes into a local of this call by reference, which is why the wait below
        // comes before the return. The null target means there is no object for the request to
        // keep alive.
        request->setResponseCallback(
            nullptr, [&outcome, mainThread](engine::HttpClient* client, engine::HttpResponse* response) {
                outcome.called = true;
                outcome.onMainThread = std::this_thread::get_id() == mainThread;
                outcome.client = client;
                outcome.succeeded = response->isSucceed();
                outcome.code = response->getResponseCode();
                outcome.error = response->getErrorBuffer();
                outcome.body = response->getResponseData();
            });
        client_.send(request);
        outcome.framesWaited = stepFramesUntil([&outcome] { return outcome.called; });
        return outcome;
    }

    // Members are destroyed in reverse order, so the client goes first, while the server it talks
    // to and the log capture still exist. Keep client_ last.
    testing_support::LogCapture log_;
    FaultServer server_;
    engine::HttpClient client_{testSettings()};
};

// Keeps two verdicts apart: `succeeded` is about the transfer and its HTTP status, `reading` about
// the content. An HTML page sent with status 200 succeeds as a transfer yet is a Failed login.
struct BadReplyCase {
    const char* name;
    StagedReply reply;
    bool succeeded;
    LoginReading reading;
};

TEST_F(HttpClientTest, EveryReplyEndsOnTheMainThreadAsAFailedOrParsedResponse) {
    // 256 KiB, four times the body limit of testSettings().
    const std::string huge(256 * 1024, 'x');
    // The one valid login, reused by the stall and the mid-body close, so that those cases fail
    // because of the transfer and not because of bad JSON.
    const std::string login = R"({"status": true, "data": {"count": 3, "timestamp": 1700000000}})";
    const std::vector<BadReplyCase> cases = {
        {"well-formed login", {.body = login}, true, LoginReading::Accepted},
        {"empty 200", {.body = ""}, true, LoginReading::Failed},
        {"HTML 200",
         {.contentType = "text/html", .body = "<html><body>hello</body></html>"},
         true,
         LoginReading::Failed},
        {"truncated JSON", {.body = R"({"status": true, "data": {"count": 3, "times)"}, true, LoginReading::Failed},
        {"top-level array", {.body = "[" + login + "]"}, true, LoginReading::Failed},
        {"status as a string",
         {.body = R"({"status": "true", "data": {"count": 3, "timestamp": 1}})"},
         true,
         LoginReading::Failed},
        {"count as a string",
         {.body = R"({"status": true, "data": {"count": "3", "timestamp": 1}})"},
         true,
         LoginReading::Failed},
        {"data as a number", {.body = R"({"status": true, "data": 7})"}, true, LoginReading::Failed},
        {"null status", {.body = R"({"status": null, "data": null})"}, true, LoginReading::Failed},
        {"null count",
         {.body = R"({"status": true, "data": {"count": null, "timestamp": 1}})"},
         true,
         LoginReading::Failed},
        {"status false", {.body = R"({"status": false, "data": null})"}, true, LoginReading::Refused},
        {"huge body", {.body = huge}, false, LoginReading::Failed},
        {"500 with HTML",
         {.status = 500, .contentType = "text/html", .body = "<html>Internal error</html>"},
         false,
         LoginReading::Failed},
        {"stall after the headers", {.body = login, .fault = Fault::StallAfterHeaders}, false, LoginReading::Failed},
        {"close mid-body", {.body = login, .fault = Fault::CloseMidBody}, false, LoginReading::Failed},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const BadReplyCase& testCase = cases[index];
        SCOPED_TRACE(testCase.name);
        // A path of its own for each case, /case/0, /case/1 and so on, keeps one case from being
        // answered with another's reply.
        const std::string path = "/case/" + std::to_string(index);
        server_.stage(path, testCase.reply);
        const Outcome outcome = send(server_.url(path));
        ASSERT_TRUE(outcome.called);
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_EQ(outcome.client, &client_);
        EXPECT_EQ(outcome.succeeded, testCase.succeeded) << outcome.error;
        // The error text is empty exactly when the request succeeded, so callers may use either as
        // the sign of failure.
        EXPECT_EQ(outcome.error.empty(), testCase.succeeded);
        EXPECT_EQ(readLoginReply(outcome.body), testCase.reading);
    }
}

TEST_F(HttpClientTest, FailuresNameTheirCause) {
    server_.stage("/huge", {.body = std::string(128 * 1024, 'x')});
    server_.stage("/error", {.status = 500, .contentType = "text/html", .body = "<html>oops</html>"});

    const Outcome huge = send(server_.url("/huge"));
    EXPECT_NE(huge.error.find("larger than 65536 bytes"), std::string::npos) << huge.error;
    EXPECT_TRUE(huge.body.empty()); // a prefix is never handed on as if it were the reply

    const Outcome error = send(server_.url("/error"));
    // A reply with an error status counts as a failure but still arrives with its code and its
    // body, unlike the oversized one above, whose body is dropped.
    EXPECT_EQ(error.code, 500);
    EXPECT_EQ(error.error, "HTTP status 500");
    EXPECT_EQ(error.body, "<html>oops</html>");

    const Outcome refused = send("http://127.0.0.1:" + std::to_string(network_testing::refusedPort()) + "/api/login/");
    EXPECT_FALSE(refused.succeeded);
    // No HTTP reply came, so there is no status to report and the code is 0.
    EXPECT_EQ(refused.code, 0);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_TRUE(log_.contains("failed"));
}

// With the 2 s limit, more than 30 frames means a frame at least about every 66 ms on average. A
// client that blocked the stepping thread while waiting would leave the count far lower.
TEST_F(HttpClientTest, FramesKeepSteppingWhileARequestHangs) {
    server_.stage("/stall", {.body = "{}", .fault = Fault::StallAfterHeaders});
    const Outcome outcome = send(server_.url("/stall"));
    EXPECT_FALSE(outcome.succeeded);
    // The no-progress limit (2 s here) ended the request while the frames went on.
    EXPECT_GT(outcome.framesWaited, 30);
}

TEST_F(HttpClientTest, PostsTheBodyAsGivenAndKeepsNoCookies) {
    // The first reply sets a cookie for the whole site, so the second request would send it back
    // if the client stored cookies. One request alone could not show this.
    server_.stage("/api/login/", {.body = "{}", .headers = {{"Set-Cookie", "session=abc; Path=/"}}});
    send(server_.url("/api/login/"), engine::HttpMethod::Post, "uuid=0f8e");
    send(server_.url("/api/login/"), engine::HttpMethod::Post, "uuid=0f8e");
    const auto requests = server_.requests();
    // The count is asserted first because the loop below would pass on an empty list.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, "uuid=0f8e");
        EXPECT_EQ(request.cookie, "");
    }
}

TEST_F(HttpClientTest, RefusesClearTextOffLoopbackAndOtherSchemes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://example.com/api/login/", "loopback"},
        {"http://10.0.0.1:8765/api/login/", "loopback"},
        {"http://127.evil.test/api/login/", "loopback"},
        {"http://127.0.0.1.evil.test/api/login/", "loopback"},
        {"http://localhost.evil.test/api/login/", "loopback"},
        {"ftp://127.0.0.1/file", "unsupported scheme"},
        {"file:///etc/passwd", "malformed URL"},
        {"not a url", "malformed URL"},
    };
    for (const auto& [url, reason] : cases) {
        SCOPED_TRACE(url);
        const Outcome outcome = send(url);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.code, 0);
        EXPECT_NE(outcome.error.find(reason), std::string::npos) << outcome.error;
    }
}

// Nothing in this test makes the self-signed certificate trusted. The count of zero completed
// handshakes shows that the client gave up during the handshake, before a request could be sent.
TEST_F(HttpClientTest, VerifiesTheServerCertificate) {
    network_testing::SelfSignedTlsServer tlsServer;
    const Outcome outcome = send(tlsServer.url("/api/login/"));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_NE(outcome.error.find("certificate"), std::string::npos) << outcome.error;
    EXPECT_EQ(tlsServer.completedHandshakes(), 0);
}

TEST_F(HttpClientTest, TrustsAPrivateAuthorityTheEnvironmentNames) {
    network_testing::SelfSignedTlsServer tlsServer;
    testing_support::TemporaryFolder folder;
    const std::string bundle = folder.path() + "private-authority.pem";
    folder.write("private-authority.pem", tlsServer.certificatePem());
    for (const char* variable : {"SSL_CERT_FILE", "CURL_CA_BUNDLE"}) {
        SCOPED_TRACE(variable);
        // client_ was built before this line, so success here needs the variable to be looked up
        // after construction. The last argument replaces a value the environment may already have.
        setenv(variable, bundle.c_str(), 1);
        const Outcome outcome = send(tlsServer.url("/api/login/"));
        // Removed right after the request, so that the next variable is tried on its own and the
        // final request runs with neither set.
        unsetenv(variable);
        EXPECT_TRUE(outcome.succeeded) << outcome.error;
        EXPECT_EQ(outcome.code, 200);
        EXPECT_EQ(outcome.body, "{}");
    }
    // One handshake for each of the two variables: the second request had to verify the
    // certificate itself and did not ride on the first one's connection.
    EXPECT_EQ(tlsServer.completedHandshakes(), 2);
    EXPECT_FALSE(send(tlsServer.url("/api/login/")).succeeded) << "trusted only while the environment says so";
}

TEST_F(HttpClientTest, TrustsACertificateFolderTheEnvironmentAddsBesidesTheBundle) {
    network_testing::SelfSignedTlsServer tlsServer;
    testing_support::TemporaryFolder folder;
    // Certificates in such a folder are looked up by file name, so the server object supplies the
    // name; the same file under a free name would not be found.
    folder.write("authorities/" + tlsServer.certificateFolderName(), tlsServer.certificatePem());
    setenv("SSL_CERT_DIR", (folder.path() + "authorities").c_str(), 1);
    const Outcome outcome = send(tlsServer.url("/api/login/"));
    unsetenv("SSL_CERT_DIR");
    EXPECT_TRUE(outcome.succeeded) << outcome.error;
    EXPECT_EQ(outcome.body, "{}");
}

TEST_F(HttpClientTest, AReleaseBuildRefusesPlainHttpToLoopbackToo) {
    server_.stage("/api/login/", {.body = "{}"});
    engine::setPlainHttpToLoopbackAllowed(false);
    const Outcome refused = send(server_.url("/api/login/"));
    // The switch is global, not part of the client, so it is put back before the expectations and
    // before later tests run. The last request uses the same client_ and succeeds, so the switch
    // takes effect without building a new client.
    engine::setPlainHttpToLoopbackAllowed(true);
    EXPECT_FALSE(refused.succeeded);
    EXPECT_NE(refused.error.find("release build"), std::string::npos) << refused.error;
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(send(server_.url("/api/login/")).succeeded) << "a development build still reaches its server";
}

TEST_F(HttpClientTest, FollowsRedirectsOnlyToHttps) {
    server_.stage("/target", {.body = "{}"});
    // The target is on the same plain-http server, where a followed redirect would succeed and
    // leave /target among the recorded requests.
    server_.stage("/moved", {.status = 302, .body = "", .headers = {{"Location", server_.url("/target")}}});
    const Outcome outcome = send(server_.url("/moved"));
    EXPECT_FALSE(outcome.succeeded);
    for (const auto& request : server_.requests())
        EXPECT_NE(request.path, "/target");
}

TEST_F(HttpClientTest, ReachesLocalhostAndLoopbackLiterals) {
    server_.stage("/api/login/", {.body = "{}"});
    const std::string port = server_.url("").substr(server_.url("").rfind(':') + 1);
    // The mixed-case name checks that host names are compared without regard to case.
    for (const std::string host : {"localhost", "LocalHost", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        const Outcome outcome = send("http://" + host + ":" + port + "/api/login/");
        EXPECT_TRUE(outcome.succeeded) << outcome.error;
        EXPECT_EQ(outcome.body, "{}");
    }
}

TEST_F(HttpClientTest, APostIsNeverRedirectedToAnotherHostOrPort) {
    network_testing::SelfSignedTlsServer elsewhere;
    const std::string port = elsewhere.url("").substr(elsewhere.url("").rfind(':') + 1);
    const std::string targets[] = {
        // "localhost" names this machine too, but it is not the host the body was meant for.
        "https://localhost:" + port + "/steal",
        // The same host name, but another server on it.
        "https://127.0.0.1:" + port + "/steal",
    };
    for (const std::string& target : targets) {
        // 307 and 308 ask the client to repeat the POST with its body, which would hand
        // "uuid=secret" to the other server; 302 is the one clients commonly turn into a GET. With
        // two targets this makes six combinations.
        for (const int status : {307, 308, 302}) {
            SCOPED_TRACE(target + " " + std::to_string(status));
            server_.stage("/api/login/", {.status = status, .body = "", .headers = {{"Location", target}}});
            const Outcome outcome = send(server_.url("/api/login/"), engine::HttpMethod::Post, "uuid=secret");
            EXPECT_FALSE(outcome.succeeded);
            // The redirect itself is the final reply, so its own status is reported, not 0 as for
            // a request that got no answer.
            EXPECT_EQ(outcome.code, status);
            EXPECT_NE(outcome.error.find("redirect to another scheme, host or port not followed"), std::string::npos)
                << outcome.error;
        }
    }
    // Counts connections, not handshakes, so even connecting and then backing out would fail the
    // test.
    EXPECT_EQ(elsewhere.acceptedConnections(), 0);
}

TEST_F(HttpClientTest, ServerBytesReachTheLogEscaped) {
    // A Location header that would clear the terminal showing the log and retitle its window.
    const std::string hostile = "https://evil.test/\x1b[2J\x1b]0;owned\x07";
    // The redirect is not followed, and the error text quotes its Location, which is how bytes
    // chosen by the server come to be logged.
    server_.stage("/api/login/", {.status = 307, .body = "", .headers = {{"Location", hostile}}});
    const Outcome outcome = send(server_.url("/api/login/"), engine::HttpMethod::Post, "uuid=secret");
    EXPECT_NE(outcome.error.find(hostile), std::string::npos) << "the game still gets the bytes as sent";
    const std::vector<std::string>& lines = log_.lines();
    const auto logged = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("https://evil.test/") != std::string::npos;
    });
    // Must stop the test here, since the next line dereferences the iterator.
    ASSERT_NE(logged, lines.end());
    // The doubled backslashes stand for visible text: the single ESC byte is expected as the four
    // characters \x1b, and BEL as \x07.
    EXPECT_NE(logged->find("https://evil.test/\\x1b[2J\\x1b]0;owned\\x07"), std::string::npos) << *logged;
}

TEST_F(HttpClientTest, TimeLimitsEndRequestsWhenTheyAreDue) {
    using std::chrono::milliseconds;
    // Pins the defaults, which the other tests do not exercise because they pass shorter or longer
    // limits of their own.
    EXPECT_EQ(engine::HttpClientSettings{}.timeouts.noProgress, milliseconds(15'000));
    EXPECT_EQ(engine::HttpClientSettings{}.timeouts.progressBytes, 1u);
    EXPECT_EQ(engine::HttpClientSettings{}.timeouts.overall, milliseconds(30'000));
    EXPECT_EQ(engine::HttpClientSettings{}.timeouts.connect, milliseconds(10'000));
    // An empty `url` means /slow on the fixture's server. `reason` is searched for as part of the
    // error, with case respected, so "imed out" leaves off its first letter to match both "Timed
    // out" and "timed out".
    struct Case {
        const char* name;
        StagedReply reply;
        engine::TransferTimeouts timeouts;
        milliseconds due;
        const char* reason;
        std::string url = {};
    };
    const network_testing::FullListener unanswered;
    // Each of the three sets makes one limit much shorter than the others, so the time and the
    // message tell which limit ended the request. Here 600 ms without data comes long before the 5
    // s and 20 s limits.
    const engine::TransferTimeouts shortIdle{.connect = milliseconds(5000),
                                             .noProgress = milliseconds(600),
                                             .progressBytes = 1,
                                             .overall = milliseconds(20'000)};
    // Used for the trickling reply: the overall limit of 1.5 s is due before the 5 s idle limit
    // could be, so a reply that keeps moving is still cut off.
    const engine::TransferTimeouts shortOverall{.connect = milliseconds(5000),
                                                .noProgress = milliseconds(5000),
                                                .progressBytes = 1,
                                                .overall = milliseconds(1500)};
    const engine::TransferTimeouts shortConnect{.connect = milliseconds(700),
                                                .noProgress = milliseconds(5000),
                                                .progressBytes = 1,
                                                .overall = milliseconds(20'000)};
    const std::vector<Case> cases = {
        {"a connection never accepted",
         {},
         shortConnect,
         milliseconds(700),
         // libcurl words it "Failed to connect to 127.0.0.1 ..." or "Connection timeout after ...".
         "onnect",
         "http://127.0.0.1:" + std::to_string(unanswered.port()) + "/slow"},
        {"no reply at all", {.fault = Fault::NoReply}, shortIdle, milliseconds(600), "no reply data for 600 ms"},
        {"stall after the headers",
         {.body = "{}", .fault = Fault::StallAfterHeaders},
         shortIdle,
         milliseconds(600),
         "no reply data for 600 ms"},
        {"a reply that trickles",
         {.body = std::string(100, ' '), .fault = Fault::Trickle},
         shortOverall,
         milliseconds(1500),
         "imed out"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Limits are handed over at construction, so each case needs its own client. The 1024-byte
        // body limit leaves room for the 100 bytes of the trickle, which must not fail for its
        // size.
        engine::HttpClient client({.timeouts = testCase.timeouts, .maxBodyBytes = 1024});
        server_.stage("/slow", testCase.reply);
        Outcome outcome;
        engine::HttpRequest* request = engine::HttpRequest::create();
        request->setUrl(testCase.url.empty() ? server_.url("/slow") : testCase.url);
        request->setResponseCallback(nullptr, [&outcome](engine::HttpClient*, engine::HttpResponse* response) {
            outcome.called = true;
            outcome.error = response->getErrorBuffer();
        });
        // Started before send(), so the measured time covers the whole request and cannot come out
        // shorter than the limit that ended it.
        const auto start = std::chrono::steady_clock::now();
        client.send(request);
        stepFramesUntil([&outcome] { return outcome.called; });
        const auto elapsed = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_NE(outcome.error.find(testCase.reason), std::string::npos)
            << outcome.error << " after " << elapsed.count() << " ms";
        // Not before it was due; that it ends on time rather than as an averaged speed check would is
        // ProgressWatchTest's, on a clock of its own, since a loaded machine may answer late.
        EXPECT_GE(elapsed, testCase.due);
    }
}

// Reports its own destruction through a flag, which the tests can still read once the object is
// gone. The flag is held by reference and must outlive the probe.
class Probe : public engine::Ref {
public:
    explicit Probe(bool& destroyed) : destroyed_(destroyed) {}
    ~Probe() override { destroyed_ = true; }

private:
    bool& destroyed_;
};

TEST_F(HttpClientTest, KeepsTheTargetAliveUntilTheReplyIsHandled) {
    // The stall lasts until the 2 s idle limit, so many frames pass and the autoreleased reference
    // is dropped well before the callback runs.
    server_.stage("/slow", {.body = "{}", .fault = Fault::StallAfterHeaders});
    bool destroyed = false;
    bool handled = false;
    bool aliveInCallback = false;
    auto* probe = new Probe(destroyed);
    probe->autorelease(); // the sender drops its own reference at the end of the frame
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(server_.url("/slow"));
    request->setResponseCallback(probe, [&](engine::HttpClient*, engine::HttpResponse* response) {
        // `destroyed` is read first, so a probe freed too early is noticed without touching it.
        // The target is compared as a pointer and not dereferenced.
        aliveInCallback = !destroyed && response->getHttpRequest()->getTarget() == probe;
        handled = true;
    });
    client_.send(request);
    EXPECT_EQ(client_.getPendingCount(), 1u);
    stepFramesUntil([&] { return handled; });
    EXPECT_TRUE(aliveInCallback);
    // The request may let go of its target later than the callback, so frames are stepped again
    // until the flag changes.
    stepFramesUntil([&] { return destroyed; });
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(client_.getPendingCount(), 0u);
}

TEST_F(HttpClientTest, AClientDestroyedMidRequestStillAnswersIt) {
    server_.stage("/stall", {.body = "{}", .fault = Fault::StallAfterHeaders});
    // Declared outside the block because the callback writes to it after the client is gone.
    Outcome outcome;
    {
        engine::HttpClient client(testSettings());
        engine::HttpRequest* request = engine::HttpRequest::create();
        request->setUrl(server_.url("/stall"));
        request->setResponseCallback(nullptr, [&outcome](engine::HttpClient* sender, engine::HttpResponse* response) {
            outcome.called = true;
            outcome.client = sender;
            outcome.error = response->getErrorBuffer();
        });
        client.send(request);
        // Waits until the server has seen the request, so that the end of the block destroys the
        // client while the request is under way and not before it went out.
        stepFramesUntil([&] { return !server_.requests().empty(); });
    }
    stepFramesUntil([&] { return outcome.called; });
    EXPECT_TRUE(outcome.called);
    // The callback gets a null client here, so callbacks have to allow for that before using the
    // pointer.
    EXPECT_EQ(outcome.client, nullptr);
    EXPECT_EQ(outcome.error, "HTTP client shut down");
}

TEST_F(HttpClientTest, AShutdownAnswersEveryRequestInFlightBeforeItReturnsAndReleasesItsTarget) {
    server_.stage("/stall", {.body = "{}", .fault = Fault::StallAfterHeaders});
    bool destroyed = false;
    Outcome outcome;
    auto* probe = new Probe(destroyed);
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(server_.url("/stall"));
    request->setResponseCallback(probe, [&](engine::HttpClient*, engine::HttpResponse* response) {
        outcome.called = true;
        outcome.error = response->getErrorBuffer();
    });
    client_.send(request);
    probe->release(); // only the request holds the target now
    stepFramesUntil([&] { return !server_.requests().empty(); });
    client_.shutdown();
    EXPECT_TRUE(outcome.called) << "answered inside shutdown(), with no frame after it";
    EXPECT_EQ(outcome.error, "HTTP client shut down");
    // No frame runs after shutdown(), so the pool is drained by hand to drop references that would
    // otherwise wait for the end of a frame.
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(client_.getPendingCount(), 0u);

    // Screens still entered while the program ends (a fade finished on the way
    // out) send nothing: the request is refused at once and holds nobody.
    Outcome late;
    bool lateDestroyed = false;
    auto* lateProbe = new Probe(lateDestroyed);
    engine::HttpRequest* after = engine::HttpRequest::create();
    after->setUrl(server_.url("/stall"));
    after->setResponseCallback(lateProbe, [&late](engine::HttpClient*, engine::HttpResponse*) { late.called = true; });
    // Leaves the request as the probe's one holder, so the probe's end shows that the refused
    // request was let go too.
    lateProbe->release();
    {
        // A capture of its own, opened after the shutdown, so the message found must come from
        // this send().
        testing_support::LogCapture log;
        client_.send(after);
        EXPECT_TRUE(log.contains("shut down")) << "said in one line";
    }
    EXPECT_EQ(client_.getPendingCount(), 0u);
    // Runs what may have been queued, so a callback wrongly posted for the refused request would
    // show up in late.called below.
    engine::MainThreadQueue::getInstance().runPending();
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(lateDestroyed) << "nothing holds the sender of a refused request";
    EXPECT_FALSE(late.called);
    // Still the one request from before the shutdown; the refused one did not reach the server.
    EXPECT_EQ(server_.requests().size(), 1u);
}

} // namespace
