#pragma once
// The development game server: the account API the game logs in to and the
// resource package the downloader fetches, on 127.0.0.1.
//
//   POST /api/account/   -> {"uuid": "<random v4 UUID>"}
//   POST /api/login/     body "uuid=<UUID>"
//                        -> {"status": true, "data": {"count": n, "timestamp": t}}
//                           n = distinct UTC days with a login, on the first
//                           login of a day; 0 on later logins that day.
//                        -> {"status": false, "data": null} for an unknown or malformed UUID
//   GET  /package/<path> -> a file of the package folder, streamed from disk;
//                           "Range: bytes=a-" or "bytes=a-b" answers 206 with
//                           Content-Range.
//   POST /dev/clock      body "now=<seconds>" -> {"now": seconds}; only with
//                           `clockControl` (off unless asked for): the
//                           server's clock stands at that moment until the
//                           next one, so a test that moves the game's clock
//                           moves the login days with it. Without it the path
//                           is unknown (404), as on any real server.
//
// Idle connections close after `idleTimeout` and wait for their requests
// without a thread each; at most `maxConnections` requests are handled at
// once (more are answered 503), and request heads are at most 16 KiB, so idle
// or hostile clients cannot use up threads or memory or lock others out.
//
// Time comes from engine::Clock, so tests move the server through days.

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/devserver/AccountStore.h"
#include "tools/devserver/LoopbackServer.h"

namespace devserver {

struct DevServerSettings {
    /// 0 picks a free port (tests).
    std::uint16_t port = 8765;
    /// SQLite file of the accounts; created when missing.
    std::string databasePath = "devserver-accounts.sqlite";
    /// Folder served under "/package/"; empty serves nothing.
    std::string packageFolder;
    LoopbackServerLimits limits = {};
    /// Answers POST /dev/clock (autoplay and tests of the login days); never for players.
    bool clockControl = false;
};

class DevServer {
public:
    explicit DevServer(DevServerSettings settings);
    ~DevServer();

    /// Opens the accounts and starts listening; false (logged) on failure.
    bool start();
    void stop();

    std::uint16_t getPort() const { return server_.getPort(); }
    /// "http://127.0.0.1:<port>"
    std::string getBaseUrl() const { return server_.getBaseUrl(); }
    /// getBaseUrl() + "/package/"
    std::string getPackageUrl() const { return getBaseUrl() + "/package/"; }
    std::uint64_t getRequestCount() const { return server_.getRequestCount(); }

private:
    void handle(const ServerRequest& request, ServerConnection& connection);
    ServerReply createAccount();
    ServerReply login(const std::string& body);
    ServerReply setClock(const std::string& body);
    void servePackageFile(const ServerRequest& request, ServerConnection& connection);

    DevServerSettings settings_;
    AccountStore accounts_;
    LoopbackServer server_;
};

/// A random version 4 UUID in lower case, from the system's cryptographic
/// random source; empty when that source fails.
std::string makeRandomUuid();
/// True for the 36-character 8-4-4-4-12 hexadecimal form.
bool isWellFormedUuid(std::string_view text);

} // namespace devserver
