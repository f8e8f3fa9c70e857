#include "tests/network/NetworkTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/scene/Director.h"

namespace network_testing {

FaultServer::FaultServer()
    : server_([this](const devserver::ServerRequest& request, devserver::ServerConnection& connection) {
          handle(request, connection);
      }) {
    if (!server_.start(0)) std::abort();
}

FaultServer::~FaultServer() { server_.stop(); }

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

void FaultServer::failOnce(const std::string& packagePath, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[packagePath] = fault;
}

void FaultServer::setRangeMode(RangeMode mode) {
    std::lock_guard lock(mutex_);
    rangeMode_ = mode;
}

std::vector<RecordedRequest> FaultServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> FaultServer::requestsFor(const std::string& packagePath) const {
    std::vector<RecordedRequest> matching;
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
        std::lock_guard lock(mutex_);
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
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                       std::string(devserver::reasonPhrase(reply.status)) + "\r\nContent-Type: " + reply.contentType +
                       "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    connection.writeRaw(head + "\r\n");
    connection.closeAfterReply();
    if (reply.fault == Fault::StallAfterHeaders) {
        connection.waitUntilServerStops();
    } else {
        connection.writeRaw(std::string_view(reply.body).substr(0, reply.body.size() / 2));
    }
}

bool FaultServer::serveFile(const devserver::ServerRequest& request, devserver::ServerConnection& connection) {
    const std::string prefix = "/package/";
    std::string folder;
    Fault fault = Fault::None;
    RangeMode mode;
    const std::string relative = request.path.rfind(prefix, 0) == 0 ? request.path.substr(prefix.size()) : "";
    {
        std::lock_guard lock(mutex_);
        folder = folder_;
        mode = rangeMode_;
        if (const auto it = faults_.find(relative); it != faults_.end()) {
            fault = it->second;
            faults_.erase(it);
        }
    }
    if (folder.empty() || relative.empty() || relative.find("..") != std::string::npos) return false;
    std::ifstream stream(folder + relative, std::ios::binary);
    if (!stream) return false;
    const std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());

    StagedReply reply{.status = 200, .contentType = "application/octet-stream", .body = content, .fault = fault};
    const std::string range = request.getHeader("range");
    if (range.rfind("bytes=", 0) == 0 && mode != RangeMode::IgnoreWithWholeFile) {
        const std::size_t first = std::strtoull(range.c_str() + 6, nullptr, 10);
        const std::size_t start = mode == RangeMode::AnswerWrongRange ? 0 : std::min(first, content.size());
        reply.status = 206;
        reply.body = content.substr(start);
        reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                        std::to_string(content.size() - 1) + "/" +
                                                        std::to_string(content.size()));
    }
    answer(reply, connection);
    return true;
}

int stepFramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int frames = 0;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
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

void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) std::abort();
    for (const ZipEntry& entry : entries) {
        if (entry.kind == ZipEntry::Kind::Directory) {
            zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // libzip reads the buffer when the archive is closed; the entries outlive that.
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) std::abort();
        const zip_uint32_t mode = entry.kind == ZipEntry::Kind::Symlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    if (zip_close(archive) != 0) std::abort();
}

std::string readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return std::move(content).str();
}

} // namespace network_testing
