#include "tests/network/NetworkTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/scene/Director.h"

namespace network_testing {

// server_ is the last member declared, so the mutex and the maps exist before a request can reach
// handle() and outlive the server on destruction. Port 0 asks for a free port.
FaultServer::FaultServer()
    : server_([this](const devserver::ServerRequest& request, devserver::ServerConnection& connection) {
          handle(request, connection);
      }) {
    if (!server_.start(0)) std::abort();
}

FaultServer::~FaultServer() { server_.stop(); }

// Matches the full request path. A staged reply stays until it is replaced or cleared, so it
// answers repeated requests.
void FaultServer::stage(const std::string& path, StagedReply reply) {
    std::lock_guard lock(mutex_);
    staged_[path] = std::move(reply);
}

void FaultServer::clearStaged() {
    std::lock_guard lock(mutex_);
    staged_.clear();
}

void FaultServer::serveFolder(std::string folder) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
}

// The key is the path after "/package/", without that prefix. A second call before the request
// arrives replaces the first fault. A staged reply for the same path leaves the fault pending,
// because serveFile() is then not reached.
void FaultServer::failOnce(const std::string& packagePath, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[packagePath] = fault;
}

void FaultServer::setRangeMode(RangeMode mode) {
    std::lock_guard lock(mutex_);
    rangeMode_ = mode;
}

// Returns a copy, since a handler may append to the list while the test reads the result.
std::vector<RecordedRequest> FaultServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> FaultServer::requestsFor(const std::string& packagePath) const {
    std::vector<RecordedRequest> matching;
    // requests() takes the lock itself. Locking here as well would deadlock, as std::mutex is not
    // recursive.
    for (const RecordedRequest& request : requests())
        if (request.path == "/package/" + packagePath) matching.push_back(request);
    return matching;
}

void FaultServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void FaultServer::handle(const devserver::ServerRequest& request, devserver::ServerConnection& connection) {
    StagedReply reply;
    bool found = false;
    {
        // The lock covers only the recording and the copy of the reply. Held during answer(), a
        // stalled or trickled reply would block the test's own calls to stage() or requests().
        std::lock_guard lock(mutex_);
        // Recorded before any answer is chosen, so requests that end in a 404 or are never
        // answered are listed too.
        requests_.push_back(
            {request.method, request.path, request.getHeader("range"), request.getHeader("cookie"), request.body});
        if (const auto it = staged_.find(request.path); it != staged_.end()) {
            reply = it->second;
            found = true;
        }
    }
    if (found) {
        answer(reply, connection);
    } else if (!serveFile(request, connection)) {
        answer({.status = 404, .contentType = "text/plain", .body = "not found"}, connection);
    }
}

void FaultServer::answer(const StagedReply& reply, devserver::ServerConnection& connection) {
    if (reply.fault == Fault::None) {
        connection.sendReply({reply.status, reply.contentType, reply.body, reply.headers});
        return;
    }
    // Every faulty reply gives up the connection, because the client could not find the start of a
    // next reply after a broken one.
    connection.closeAfterReply();
    if (reply.fault == Fault::NoReply) {
        connection.waitUntilServerStops();
        return;
    }
    if (reply.fault == Fault::Raw) {
        connection.writeRaw(reply.body);
        return;
    }
    if (reply.fault == Fault::EndlessBody) {
        connection.writeRaw("HTTP/1.1 " + std::to_string(reply.status) + " " +
                            std::string(devserver::reasonPhrase(reply.status)) +
                            "\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
        const std::string chunk(16 * 1024, 'x');
        // The loop ends when a write fails, for instance once the client hangs up. Only chunks
        // written successfully are counted; the headers are not.
        while (connection.writeRaw(chunk))
            endlessBytesSent_ += chunk.size();
        return;
    }
    // The length declared is that of the whole body, whatever is sent later. That mismatch is what
    // lets a client notice a body that stalls or is cut short.
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                       std::string(devserver::reasonPhrase(reply.status)) + "\r\nContent-Type: " + reply.contentType +
                       "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    connection.writeRaw(head + "\r\n");
    if (reply.fault == Fault::StallAfterHeaders) {
        connection.waitUntilServerStops();
    } else if (reply.fault == Fault::Trickle) {
        // The wait is both the 400 ms pause and the way out when the server stops, so a 10-byte
        // body takes about 4 seconds without holding up shutdown for that long.
        for (const char byte : reply.body)
            if (!connection.writeRaw(std::string_view(&byte, 1)) ||
                connection.waitForServerStop(std::chrono::milliseconds(400)))
                return;
    } else {
        // Integer division rounds down: a 5-byte body declares 5 bytes and sends 2.
        connection.writeRaw(std::string_view(reply.body).substr(0, reply.body.size() / 2));
    }
}

// Returns false when there is no file to send, which handle() turns into a 404. True means a reply
// was attempted, even one broken by a fault.
bool FaultServer::serveFile(const devserver::ServerRequest& request, devserver::ServerConnection& connection) {
    const std::string prefix = "/package/";
    std::string folder;
    Fault fault = Fault::None;
    RangeMode mode;
    // "/package/a/b.bin" gives "a/b.bin"; a path without the prefix gives an empty string and is
    // turned down below.
    const std::string relative = request.path.rfind(prefix, 0) == 0 ? request.path.substr(prefix.size()) : "";
    {
        std::lock_guard lock(mutex_);
        folder = folder_;
        mode = rangeMode_;
        // The fault is used up here, before the file is looked for, so a request that ends in a
        // 404 consumes it as well.
        if (const auto it = faults_.find(relative); it != faults_.end()) {
            fault = it->second;
            faults_.erase(it);
        }
    }
    if (folder.empty() || relative.empty() || relative.find("..") != std::string::npos) return false;
    // The two parts are joined without a separator, so the folder passed to serveFolder() has to
    // end in "/".
    std::ifstream stream(folder + relative, std::ios::binary);
    if (!stream) return false;
    const std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());

    StagedReply reply{.status = 200, .contentType = "application/octet-stream", .body = content, .fault = fault};
    const std::string range = request.getHeader("range");
    if (range.rfind("bytes=", 0) == 0 && mode != RangeMode::IgnoreWithWholeFile) {
        // Parsing stops at the "-", so the end of a range is ignored and everything from the start
        // is sent. With a 1000-byte file, "bytes=400-" yields 600 bytes and "bytes 400-999/1000";
        // AnswerWrongRange yields all 1000 bytes and "bytes 0-999/1000", still with status 206.
        // The clamp to the file size keeps substr() from throwing.
        const std::size_t first = std::strtoull(range.c_str() + 6, nullptr, 10);
        const std::size_t start = mode == RangeMode::AnswerWrongRange ? 0 : std::min(first, content.size());
        reply.status = 206;
        reply.body = content.substr(start);
        reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                        std::to_string(content.size() - 1) + "/" +
                                                        std::to_string(content.size()));
    }
    // A fault acts on the ranged body: CloseMidBody on those 600 bytes sends 300.
    answer(reply, connection);
    return true;
}

SelfSignedTlsServer::SelfSignedTlsServer() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    // Versions count from zero, so 2 means X.509 v3, the version that allows the extension added
    // below.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from a minute ago, which tolerates small clock differences, until one hour from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 60 * 60);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer equals subject, which together with signing by its own key makes the certificate
    // self-signed.
    X509_set_issuer_name(certificate, name);
    // Clients match an address against the certificate's alternative names.
    X509V3_CTX extensionContext;
    X509V3_set_ctx_nodb(&extensionContext);
    X509V3_set_ctx(&extensionContext, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* alternativeName =
        X509V3_EXT_conf_nid(nullptr, &extensionContext, NID_subject_alt_name, "IP:127.0.0.1");
    if (!alternativeName || X509_add_ext(certificate, alternativeName, -1) != 1) std::abort();
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(alternativeName);
    // Signing comes after every field is set, because the signature covers them all.
    X509_sign(certificate, key, EVP_sha256());
    BIO* pem = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(pem, certificate);
    char* pemText = nullptr;
    const long pemLength = BIO_get_mem_data(pem, &pemText);
    // pemText points into the BIO's own memory and has to be copied before BIO_free.
    certificatePem_.assign(pemText, static_cast<std::size_t>(pemLength));
    BIO_free(pem);
    char hashName[32];
    std::snprintf(hashName, sizeof hashName, "%08lx.0", X509_subject_name_hash(certificate));
    certificateFolderName_ = hashName;
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!key || !context || SSL_CTX_use_certificate(context, certificate) != 1 ||
        SSL_CTX_use_PrivateKey(context, key) != 1)
        std::abort();
    // The context holds its own references to the certificate and the key, so ours can go.
    X509_free(certificate);
    EVP_PKEY_free(key);
    context_ = context;

    listenSocket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenSocket_, 8) != 0)
        std::abort();
    socklen_t length = sizeof address;
    ::getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&address), &length);
    // The address was bound with port 0, so the port chosen by the kernel is known only after
    // getsockname.
    port_ = ntohs(address.sin_port);
    // Started last, because serve() uses context_ and listenSocket_ straight away.
    thread_ = std::thread([this] { serve(); });
}

// The shutdown makes the blocked accept() fail, which ends serve(). The socket and the context are
// released only after the join, while nothing uses them any more.
SelfSignedTlsServer::~SelfSignedTlsServer() {
    ::shutdown(listenSocket_, SHUT_RDWR);
    thread_.join();
    ::close(listenSocket_);
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

// Handles one client at a time, so a slow client delays the next. The path and content of the
// request are ignored.
void SelfSignedTlsServer::serve() {
    for (;;) {
        const int client = ::accept(listenSocket_, nullptr, nullptr);
        if (client < 0) return;
        ++connections_;
        SSL* connection = SSL_new(static_cast<SSL_CTX*>(context_));
        SSL_set_fd(connection, client);
        // Fails when the client rejects the certificate during the handshake; the connection then
        // counts as accepted but not as a completed handshake.
        if (SSL_accept(connection) == 1) {
            ++handshakes_;
            char request[4096];
            SSL_read(connection, request, sizeof request);
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
            SSL_write(connection, reply.data(), static_cast<int>(reply.size()));
            SSL_shutdown(connection);
        }
        // SSL_free leaves a descriptor given through SSL_set_fd open, hence the separate close.
        SSL_free(connection);
        ::close(client);
    }
}

// The condition is tested before the first step, so 0 is returned if it already holds. Sixty
// frames make one second of game time but may take far less real time.
int stepFramesUntil(const std::function<bool()>& done) {
    int frames = 0;
    while (!done()) {
        engine::Director::getInstance().step(1.0f / 60.0f);
        ++frames;
        // Real time for the worker threads and the sockets; game time only moves by the steps.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
}

std::uint16_t refusedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe); // bound but never listening, and now closed: connections are refused
    return ntohs(address.sin_port);
}

FullListener::FullListener() {
    listenSocket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A backlog of 0 holds one connection that is never accepted; later ones get no answer at all.
    if (::bind(listenSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenSocket_, 0) != 0)
        std::abort();
    socklen_t length = sizeof address;
    ::getsockname(listenSocket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The kernel completes this connection without an accept(), so the call returns and the filler
    // keeps the queue's only place until destruction.
    if (::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
}

FullListener::~FullListener() {
    ::close(filler_);
    ::close(listenSocket_);
}

void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    // An existing file at this path is replaced, not extended.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) std::abort();
    for (const ZipEntry& entry : entries) {
        if (entry.kind == ZipEntry::Kind::Directory) {
            zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // libzip reads the buffer when the archive is closed; the entries outlive that.
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        // Without the overwrite flag a name already in the archive is an error, so duplicate
        // entries abort here. On success the archive owns the source.
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) std::abort();
        zip_uint32_t mode = S_IFREG | 0644;
        if (entry.kind == ZipEntry::Kind::Symlink) mode = S_IFLNK | 0777;
        if (entry.kind == ZipEntry::Kind::PlainFile) mode = 0600;
        if (entry.kind == ZipEntry::Kind::Device) mode = S_IFCHR | 0600;
        if (entry.kind == ZipEntry::Kind::Fifo) mode = S_IFIFO | 0600;
        // Unix modes sit in the upper 16 bits of the external attributes: a symlink's 0120777 is
        // 0xA1FF and is stored as 0xA1FF0000.
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    // The archive is written to disk only here, so write errors show up at this point.
    if (zip_close(archive) != 0) std::abort();
}

namespace {

void putLittleEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint16_t readLittleEndian16(const std::string& bytes, std::size_t at) {
    // The casts stop bytes of 0x80 and above from being sign-extended. Bytes 2C 01 read as 300.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

} // namespace

// Works on its own copy and overwrites four bytes in place, so offsets and the stored data stay as
// they were. Every entry with that name is changed; if none matches, the archive comes back
// unaltered.
std::string withDeclaredSize(std::string zip, const std::string& entryName, std::uint32_t size) {
    // Local header: signature, size at 22, name length at 26, name at 30.
    // Central header: signature, size at 24, name length at 28, name at 46.
    const struct {
        std::string_view signature;
        std::size_t sizeAt, nameLengthAt, nameAt;
    } headers[] = {{"PK\x03\x04", 22, 26, 30}, {"PK\x01\x02", 24, 28, 46}};
    for (const auto& header : headers) {
        for (std::size_t at = zip.find(header.signature); at != std::string::npos;
             at = zip.find(header.signature, at + 1)) {
            // The size and name length fields lie before the name, so this one check covers
            // reading and writing both.
            if (at + header.nameAt > zip.size()) break;
            const std::uint16_t length = readLittleEndian16(zip, at + header.nameLengthAt);
            // compare() shortens its range at the end of the string, so the length test rejects a
            // name that claims to run past it. Comparing names also skips signature bytes that
            // merely occur inside file data.
            if (zip.compare(at + header.nameAt, length, entryName) == 0 && length == entryName.size())
                putLittleEndian32(zip, at + header.sizeAt, size);
        }
    }
    return zip;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return std::move(content).str();
}

} // namespace network_testing
