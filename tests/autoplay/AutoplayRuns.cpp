/*
 * Runs the game as child processes through the shell and turns what they print into lines the
 * tests can compare. autoplay(), javaAutoplay() and javaGame() each build one command line, which
 * runCommand() executes to its end, keeping the output and exit code. All of them point at the one
 * development server that serverUrl() starts on first use, so its accounts and clock are shared
 * state. accountLoggedInAt() talks to that server directly over a socket; the remaining functions
 * only read lines already collected.
 */
#include "tests/autoplay/AutoplayRuns.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "tests/support/TestSupport.h"
#include "tools/killtest/DevServerProcess.h"

namespace autoplay_testing {
namespace {

/// The development server every run downloads its package from.
const std::string& serverUrl() {
    // The folder comes first because the server runs in it; statics are destroyed in reverse
    // order, so the server object goes before its folder.
    static testing_support::TemporaryFolder folder;
    static killtest::DevServerProcess server(DEVSERVER_PROGRAM, folder.path());
    return server.getUrl();
}

/// The body of the development server's reply to a POST of `body` to `path`; empty when none came.
std::string post(const std::string& path, const std::string& body) {
    // Anchored at the end: a URL ending in ":8080" gives 8080, one with a trailing slash gives no
    // match and so an empty reply. The match points into the string serverUrl() refers to, which
    // outlives this call.
    static const std::regex port(":([0-9]+)$");
    std::smatch match;
    if (!std::regex_search(serverUrl(), match, port)) return {};
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0) return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(match[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // "Connection: close" asks the server to hang up after its reply, which is what ends the
        // read loop below.
        const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (ssize_t received; (received = ::recv(socket, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(received));
    }
    ::close(socket);
    // The blank line ends the headers, and 4 is the length of its "\r\n\r\n". The HTTP status is
    // not looked at, so an error reply's body is returned as well.
    const std::size_t bodyStart = reply.find("\r\n\r\n");
    return bodyStart == std::string::npos ? std::string() : reply.substr(bodyStart + 4);
}

GameRun runCommand(const std::string& command) {
    GameRun run;
    FILE* output = popen(command.c_str(), "r");
    if (!output) return run;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, output)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        run.lines.push_back(line);
    }
    // pclose() waits for the command, so it comes after the output is read to its end. WEXITSTATUS
    // means something only when WIFEXITED holds.
    const int status = pclose(output);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

std::string accountLoggedInAt(const std::vector<std::int32_t>& moments) {
    static const std::regex uuid("\"uuid\" *: *\"([^\"]+)\"");
    std::smatch match;
    // Kept in a named variable because the match holds iterators into it.
    const std::string created = post("/api/account/", "");
    if (!std::regex_search(created, match, uuid)) return {};
    const std::string id = match[1];
    for (const std::int32_t moment : moments) {
        // The clock is set before the login so that the login falls on that moment. It is left at
        // the last one afterwards.
        post("/dev/clock", "now=" + std::to_string(moment));
        // A reply without "count" is taken as a failed login and gives up the whole account.
        if (post("/api/login/", "uuid=" + id).find("\"count\"") == std::string::npos) return {};
    }
    return id;
}

GameRun autoplay(const std::string& policy, int flows, const std::string& dataDirectory, const std::string& language) {
    // Values stand between single quotes for the shell, so none may contain one. Dropping stderr
    // leaves only standard output in the lines.
    return runCommand("SDL_AUDIODRIVER=dummy '" + std::string(POMELINE_EXECUTABLE) + "' --headless --autoplay '" +
                      policy + "' --autoplay-flows " + std::to_string(flows) + " --data-dir '" + dataDirectory +
                      "' --server-url '" + serverUrl() + "'" + (language.empty() ? "" : " --lang " + language) +
                      " 2>/dev/null");
}

namespace {

/// The Java host's Main on a real JVM with JNI checks, with `flags` after the data folder and server.
GameRun runJavaHost(const std::string& flags, const std::string& dataDirectory, const std::string& language) {
    // An instrumented library needs its sanitizer runtimes loaded before the JVM's own libraries.
    // LeakSanitizer's stop-the-world scan crashes on the JVM's threads at exit, so the JVM runs
    // without it; the desktop program's runs of the same code keep the leak check.
    const std::string preload(POMELINE_SANITIZER_PRELOAD);
    // The shell expands $ASAN_OPTIONS inside the double quotes, and detect_leaks=0 goes last so
    // that it overrides an earlier setting.
    const std::string instrumented =
        preload.empty() ? "" : "LD_PRELOAD='" + preload + "' ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ";
    // JVM options must precede the class name; what follows it goes to Main. An empty language
    // still sets the property, to an empty value.
    return runCommand("SDL_AUDIODRIVER=dummy " + instrumented + "'" + std::string(POMELINE_JAVA_EXECUTABLE) +
                      "' -Xcheck:jni -Djava.library.path='" + POMELINE_PHONE_LIBRARY_DIR + "' -Dpomeline.lang=" +
                      language + " -cp '" + POMELINE_JAVA_HOST_CLASSES + "' " + POMELINE_HOST_PACKAGE +
                      ".Main --data-dir '" + dataDirectory + "' --server-url '" + serverUrl() + "' " + flags + " 2>&1");
}

} // namespace

GameRun javaAutoplay(const std::string& policy, int flows, const std::string& dataDirectory,
                     const std::string& language) {
    // The policy is quoted here because runJavaHost() pastes the flags in as they are.
    return runJavaHost("--autoplay '" + policy + "' --autoplay-flows " + std::to_string(flows), dataDirectory,
                       language);
}

GameRun javaGame(int frames, const std::string& dataDirectory, const std::string& language) {
    return runJavaHost("--frames " + std::to_string(frames), dataDirectory, language);
}

std::vector<std::string> checkpoints(const GameRun& run) {
    // "autoplay: stage video ok 1200 ms flow=4" becomes "autoplay: stage video ok flow=4", so
    // lists from two runs compare with ==.
    static const std::regex wallTime(" ok +[0-9]+ ms ");
    std::vector<std::string> found;
    for (const std::string& line : run.lines)
        if (line.rfind("autoplay: stage ", 0) == 0 && line.find(" ok ") != std::string::npos)
            found.push_back(std::regex_replace(line, wallTime, " ok "));
    return found;
}

std::string field(const std::string& line, const std::string& name) {
    std::smatch match;
    // The leading space keeps "flow" from matching the tail of a longer name. The name goes into
    // the pattern unescaped, and the value ends at the next space: " flow=4 lap=1" gives "4".
    if (!std::regex_search(line, match, std::regex(" " + name + "=([^ ]+)"))) return {};
    return match[1];
}

std::string stageName(const std::string& line) {
    std::smatch match;
    return std::regex_search(line, match, std::regex("stage ([a-z0-9-]+)")) ? std::string(match[1]) : std::string();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace autoplay_testing
