#pragma once
// Fixtures for the network tests: a loopback server whose replies a test
// stages (faults included), a frame loop that steps the Director while the
// worker threads run, and zip archives built to order.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/devserver/LoopbackServer.h"

namespace network_testing {

enum class Fault {
    None,
    /// Headers promise a body that never comes; the connection stays open.
    StallAfterHeaders,
    /// Half of the body, then the connection closes.
    CloseMidBody,
    /// The body one byte every 400 ms (2.5 bytes a second).
    Trickle,
    /// An error page without a length that never ends.
    EndlessBody,
    /// The request is read and never answered.
    NoReply,
    /// `body` is sent exactly as it is (status line and headers included), then the connection closes.
    Raw,
};

struct StagedReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body = {};
    Fault fault = Fault::None;
    std::vector<std::pair<std::string, std::string>> headers = {};
};

/// How the file server answers a "Range" request for one file.
enum class RangeMode { Honour, IgnoreWithWholeFile, AnswerWrongRange };

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string range;
    std::string cookie;
    std::string body = {};
};

/// A server on 127.0.0.1 answering staged replies by path, or files of a folder under "/package/".
class FaultServer {
public:
    FaultServer();
    ~FaultServer();

    void stage(const std::string& path, StagedReply reply);
    void clearStaged();
    /// Serves `folder` under "/package/" with Range support.
    void serveFolder(std::string folder);
    /// The next request for this package file gets the fault, once.
    void failOnce(const std::string& packagePath, Fault fault);
    void setRangeMode(RangeMode mode);

    std::string url(const std::string& path) const { return server_.getBaseUrl() + path; }
    std::string packageUrl() const { return server_.getBaseUrl() + "/package/"; }
    std::vector<RecordedRequest> requests() const;
    /// Requests whose path is "/package/" + `packagePath`.
    std::vector<RecordedRequest> requestsFor(const std::string& packagePath) const;
    void clearRequests();
    /// Body bytes sent by EndlessBody replies so far.
    std::uint64_t endlessBytesSent() const { return endlessBytesSent_; }

private:
    void handle(const devserver::ServerRequest& request, devserver::ServerConnection& connection);
    void answer(const StagedReply& reply, devserver::ServerConnection& connection);
    bool serveFile(const devserver::ServerRequest& request, devserver::ServerConnection& connection);

    mutable std::mutex mutex_;
    std::map<std::string, StagedReply> staged_;
    std::string folder_;
    std::map<std::string, Fault> faults_;
    RangeMode rangeMode_ = RangeMode::Honour;
    std::vector<RecordedRequest> requests_;
    std::atomic<std::uint64_t> endlessBytesSent_{0};
    devserver::LoopbackServer server_;
};

/// An https server on 127.0.0.1 with a freshly made self-signed certificate
/// for "127.0.0.1", which a verifying client must refuse unless it was told to
/// trust that certificate (a private authority). A client that does not
/// verify, or trusts it, gets the reply "{}".
class SelfSignedTlsServer {
public:
    SelfSignedTlsServer();
    ~SelfSignedTlsServer();
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    /// The certificate in PEM form, as a private authority's bundle holds it.
    const std::string& certificatePem() const { return certificatePem_; }
    /// The name OpenSSL looks the certificate up by in a certificate folder ("<subject hash>.0").
    const std::string& certificateFolderName() const { return certificateFolderName_; }
    /// TLS handshakes completed (0 when every client refused the certificate).
    int completedHandshakes() const { return handshakes_; }
    /// TCP connections accepted, handshake or not.
    int acceptedConnections() const { return connections_; }

private:
    void serve();

    void* context_ = nullptr; // SSL_CTX
    std::string certificatePem_;
    std::string certificateFolderName_;
    int listenSocket_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<int> handshakes_{0};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

/// Steps the Director (1/60 s frames) until `done` holds, however long the machine
/// takes (a broken test is stopped by the test runner's time limit). Returns the frames stepped.
int stepFramesUntil(const std::function<bool()>& done);

/// A port on 127.0.0.1 where nothing listens.
std::uint16_t refusedPort();

/// A port on 127.0.0.1 whose queue of connections is full: a new connection
/// is neither accepted nor refused, it never completes.
class FullListener {
public:
    FullListener();
    ~FullListener();
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int listenSocket_ = -1;
    int filler_ = -1;
    std::uint16_t port_ = 0;
};

struct ZipEntry {
    /// PlainFile carries permissions without file-type bits, as Python's zipfile writes them.
    enum class Kind { File, Directory, Symlink, PlainFile, Device, Fifo };
    std::string name;
    std::string content;
    Kind kind = Kind::File;
};

/// Writes a zip archive with exactly these entries (names are not cleaned).
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

/// Rewrites the uncompressed size that `zip` (archive bytes) declares for
/// `entryName`, in its local and central headers, as a lying archive would.
std::string withDeclaredSize(std::string zip, const std::string& entryName, std::uint32_t size);

std::string readFile(const std::string& path);

} // namespace network_testing
