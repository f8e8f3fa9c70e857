/*
 * Answers the development server's HTTP requests: account creation, login, the settable clock and
 * the files of the package folder. LoopbackServer calls handle() on its handler threads, possibly
 * several at once. handle() picks a branch by path and method and sends the reply it gets back,
 * except for package files, where servePackageFile() sends its own. Logins and new accounts go
 * through the shared AccountStore, and both take their time from engine::Clock, which setClock()
 * can pin. The helpers at the top turn untrusted request text into checked values and report a
 * failure as an empty result.
 */
#include "tools/devserver/DevServer.h"

#include <openssl/rand.h>
#include <picojson.h>

#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "tools/devserver/PackageManifestWriter.h"

namespace fs = std::filesystem;

namespace devserver {
namespace {

// The closing slash belongs to the prefix: "/package" alone does not match, and cutting the prefix
// off leaves a path with no leading slash.
constexpr std::string_view packagePrefix = "/package/";
constexpr std::string_view clockPath = "/dev/clock";

ServerReply jsonReply(const picojson::value& value, int status = 200) {
    return {.status = status, .contentType = "application/json", .body = value.serialize(), .headers = {}};
}

ServerReply textReply(int status, std::string text) {
    return {.status = status, .contentType = "text/plain", .body = std::move(text) + "\n", .headers = {}};
}

// Malformed and unknown ids get this same answer with status 200. A default-constructed picojson
// value is null, which gives "data": null.
picojson::value failedLogin() {
    picojson::object reply;
    reply["status"] = picojson::value(false);
    reply["data"] = picojson::value();
    return picojson::value(reply);
}

/// A manifest of the folder with its URLs pointing at `packageUrl` (the address this server serves
/// on), so a package written for one port is served right on any other; null when it is not JSON.
std::optional<std::string> manifestServedAt(const fs::path& file, const std::string& packageUrl) {
    std::ifstream input(file, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    picojson::value manifest;
    // picojson::parse returns its error text, empty on success. A file that could not be opened
    // reads as empty text and fails here too, so the caller falls back to sending the file as it
    // is.
    if (!picojson::parse(manifest, text.str()).empty() || !manifest.is<picojson::object>()) return std::nullopt;
    picojson::object& fields = manifest.get<picojson::object>();
    const std::pair<const char*, std::string> urls[] = {
        {"packageUrl", packageUrl},
        {"remoteManifestUrl", packageUrl + PackageManifestWriter::ManifestFileName},
        {"remoteVersionUrl", packageUrl + PackageManifestWriter::VersionFileName}};
    // Only fields the manifest already has are replaced, so a version file with fewer fields gains
    // none.
    for (const auto& [field, url] : urls)
        if (fields.count(field)) fields[field] = picojson::value(url);
    return manifest.serialize(true);
}

// The value of one hexadecimal digit in either case, or -1 for any other character, which callers
// test for.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The package path of a request: percent-decoded, relative, with no empty,
// "." or ".." segment, so it can only name something inside the folder.
std::optional<std::string> packageRelativePath(std::string_view path) {
    path.remove_prefix(packagePrefix.size());
    std::string decoded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // An escape counts only when two hexadecimal digits follow; otherwise the percent sign is
        // kept as a plain character. "%2F" gives 2 * 16 + 15 = 47, a slash, which the segment
        // check below then sees as a separator. Text is decoded once, so "%252e" stays "%2e".
        if (path[i] == '%' && i + 2 < path.size() && hexDigit(path[i + 1]) >= 0 && hexDigit(path[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(hexDigit(path[i + 1]) * 16 + hexDigit(path[i + 2])));
            i += 2;
        } else {
            decoded.push_back(path[i]);
        }
    }
    // A zero byte would end the name early in the system calls that take C strings, so the path
    // checked would differ from the path opened.
    if (decoded.empty() || decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos)
        return std::nullopt;
    std::size_t start = 0;
    // The "<=" lets the loop see the empty segment after a final slash: for "a/" the second turn
    // has start = end = 2 and refuses the path. For "a/b" start goes 0, 2, 4 and the loop ends
    // past size 3.
    while (start <= decoded.size()) {
        const std::size_t end = std::min(decoded.find('/', start), decoded.size());
        const std::string_view segment(decoded.data() + start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
        start = end + 1;
    }
    return decoded;
}

// Both ends are inclusive. parseRange() caps only the last one, so the caller still has to check
// the first against the file size.
struct ByteRange {
    std::uint64_t first;
    std::uint64_t last;
};

// "bytes=a-" or "bytes=a-b"; empty for anything else (served whole).
std::optional<ByteRange> parseRange(const std::string& header, std::uint64_t size) {
    constexpr std::string_view prefix = "bytes=";
    if (header.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string rangeText = header.substr(prefix.size());
    const std::size_t dash = rangeText.find('-');
    // A missing first number ("bytes=-500") is not treated as a range, so such a request gets the
    // whole file.
    if (dash == std::string::npos || dash == 0) return std::nullopt;
    try {
        std::size_t used = 0;
        const std::uint64_t first = std::stoull(rangeText.substr(0, dash), &used);
        // The digits must reach right up to the dash, so "1x-5" is no range.
        if (used != dash) return std::nullopt;
        // For an empty file there is no last byte; 0 avoids the wrap of size - 1, and the caller
        // then refuses the range because first >= size.
        std::uint64_t last = size == 0 ? 0 : size - 1;
        // An end past the file is cut to its last byte: with size 1000, "bytes=200-5000" becomes
        // 200 to 999.
        if (dash + 1 < rangeText.size()) last = std::min<std::uint64_t>(last, std::stoull(rangeText.substr(dash + 1)));
        return ByteRange{first, last};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::string makeRandomUuid() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        engine::logError("cannot draw random bytes for an account id");
        return {};
    }
    // Only the top bits are replaced and the rest stay random: 0xAB here becomes 0x4B, and 0xFF in
    // byte 8 becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes go before bytes 4, 6, 8 and 10, which makes 32 digits and 4 dashes: the 36
        // characters isWellFormedUuid() expects.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

// Checks the shape only: capitals pass, and the version and variant digits are not looked at.
bool isWellFormedUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : hexDigit(text[i]) < 0) return false;
    }
    return true;
}

// The limits are read from settings_, not from the parameter, which has been moved from by then.
// This relies on settings_ being declared before server_.
DevServer::DevServer(DevServerSettings settings)
    : settings_(std::move(settings)),
      server_([this](const ServerRequest& request, ServerConnection& connection) { handle(request, connection); },
              settings_.limits) {}

// Handlers use settings_ and accounts_ through this object, so they must all have ended before the
// members are destroyed.
DevServer::~DevServer() { stop(); }

// The accounts open before the port does, so no request can reach a store that is not ready.
bool DevServer::start() {
    if (!accounts_.open(settings_.databasePath)) return false;
    if (!server_.start(settings_.port)) return false;
    engine::logInfo("development server on " + getBaseUrl() + ", accounts in " + settings_.databasePath +
                    (settings_.packageFolder.empty() ? std::string{} : ", package " + settings_.packageFolder));
    return true;
}

void DevServer::stop() { server_.stop(); }

void DevServer::handle(const ServerRequest& request, ServerConnection& connection) {
    ServerReply reply;
    if (request.path == "/api/account/" || request.path == "/api/login/") {
        if (request.method != "POST") {
            reply = textReply(405, "POST only");
        } else {
            reply = request.path == "/api/account/" ? createAccount() : login(request.body);
        }
    } else if (request.path == clockPath && settings_.clockControl) {
        reply = request.method == "POST" ? setClock(request.body) : textReply(405, "POST only");
    } else if (request.path.rfind(packagePrefix, 0) == 0 && request.method == "GET") {
        servePackageFile(request, connection);
        return;
    } else {
        reply = textReply(404, "not found");
    }
    connection.sendReply(reply);
}

ServerReply DevServer::createAccount() {
    const std::int64_t now = engine::Clock::now();
    // addAccount() gives the same false for a taken id and a failed write, so a fresh id is tried
    // each time, but only three times in case the database itself is failing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string uuid = makeRandomUuid();
        if (uuid.empty()) break;
        if (accounts_.addAccount(uuid, now)) {
            picojson::object reply;
            reply["uuid"] = picojson::value(uuid);
            return jsonReply(picojson::value(reply));
        }
    }
    return textReply(500, "cannot create an account");
}

ServerReply DevServer::login(const std::string& body) {
    constexpr std::string_view prefix = "uuid=";
    if (body.rfind(prefix, 0) != 0) return jsonReply(failedLogin());
    std::string uuid = body.substr(prefix.size());
    if (!isWellFormedUuid(uuid)) return jsonReply(failedLogin());
    // Ids are issued in lower case while the check above admits capitals, so the text is brought
    // to the issued form before the lookup.
    for (char& c : uuid)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::int64_t now = engine::Clock::now();
    const std::optional<std::int64_t> count = accounts_.login(uuid, now);
    // This tests for a missing value, not for zero: a second login on the same day yields 0 and is
    // still a success.
    if (!count) return jsonReply(failedLogin());
    picojson::object data;
    data["count"] = picojson::value(*count);
    data["timestamp"] = picojson::value(now);
    picojson::object reply;
    reply["status"] = picojson::value(true);
    reply["data"] = picojson::value(data);
    return jsonReply(picojson::value(reply));
}

ServerReply DevServer::setClock(const std::string& body) {
    constexpr std::string_view prefix = "now=";
    const std::string digits = body.rfind(prefix, 0) == 0 ? body.substr(prefix.size()) : std::string{};
    std::int32_t moment = 0;
    // The number must fill the whole text and fit 32 bits: "12x" stops early and 2147483648 is out
    // of range, and both are answered 400 with the clock untouched.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), moment);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return textReply(400, "the body must be now=SECONDS (a moment of the 32-bit clock)");
    // The moment itself, whatever --clock-offset said: the clock stands there until the next one.
    engine::Clock::setOffset(0);
    engine::Clock::setFixedTime(moment);
    engine::logInfo("development server clock set to " + std::to_string(moment));
    picojson::object reply;
    reply["now"] = picojson::value(static_cast<std::int64_t>(moment));
    return jsonReply(picojson::value(reply));
}

// Resolves the path, refuses what is not a regular file inside the folder, then sends a rewritten
// manifest, the whole file or one range of it.
void DevServer::servePackageFile(const ServerRequest& request, ServerConnection& connection) {
    if (settings_.packageFolder.empty()) {
        connection.sendReply(textReply(404, "no package"));
        return;
    }
    const std::optional<std::string> relative = packageRelativePath(request.path);
    std::error_code error;
    const fs::path root = fs::canonical(settings_.packageFolder, error);
    // canonical() follows links and fails for a missing file, so the test below compares real
    // locations. An unusable request path leaves an empty path, which is refused as well.
    const fs::path file = relative && !error ? fs::canonical(root / *relative, error) : fs::path{};
    // Links inside the folder must not lead out of it either.
    const std::string rootText = root.string() + "/";
    // The slash at the end of rootText keeps a sibling folder out: "/srv/pkg-old/a" does not begin
    // with "/srv/pkg/".
    if (!relative || error || file.string().rfind(rootText, 0) != 0 || !fs::is_regular_file(file, error)) {
        connection.sendReply(textReply(404, "not found"));
        return;
    }
    const std::uint64_t size = fs::file_size(file, error);
    if (error) {
        connection.sendReply(textReply(404, "not found"));
        return;
    }
    // Only the two manifests at the top of the folder match. They are sent whole even when a range
    // is asked for, since the rewritten text differs in length from the file.
    if (*relative == PackageManifestWriter::ManifestFileName || *relative == PackageManifestWriter::VersionFileName) {
        if (std::optional<std::string> manifest = manifestServedAt(file, getBaseUrl() + std::string(packagePrefix))) {
            connection.sendReply({.status = 200, .contentType = "application/json", .body = *manifest, .headers = {}});
            return;
        }
    }
    ServerReply head{.status = 200, .contentType = "application/octet-stream", .body = {}, .headers = {}};
    head.headers.emplace_back("Accept-Ranges", "bytes");
    const std::optional<ByteRange> range = parseRange(request.getHeader("range"), size);
    if (!range) {
        connection.sendFile(head, file.string(), 0, size);
        return;
    }
    // Reached for a start past the end ("bytes=1000-" of 1000 bytes) or a reversed range
    // ("bytes=9-3"). The 416 reply carries the true size so the client can correct itself.
    if (range->first >= size || range->first > range->last) {
        head.status = 416;
        head.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        connection.sendReply(head);
        return;
    }
    head.status = 206;
    head.headers.emplace_back("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                   std::to_string(range->last) + "/" + std::to_string(size));
    // Both ends are inclusive, hence the + 1: 200 to 999 is 800 bytes.
    connection.sendFile(head, file.string(), range->first, range->last - range->first + 1);
}

} // namespace devserver
