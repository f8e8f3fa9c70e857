#include "tests/autoplay/AutoplayRuns.h"

#include <sys/wait.h>

#include <cstdio>
#include <regex>

#include "tests/support/TestSupport.h"
#include "tools/killtest/DevServerProcess.h"

namespace autoplay_testing {
namespace {

/// The development server every run downloads its package from.
const std::string& serverUrl() {
    static testing_support::TemporaryFolder folder;
    static killtest::DevServerProcess server(DEVSERVER_PROGRAM, folder.path());
    return server.getUrl();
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
    const int status = pclose(output);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

GameRun autoplay(const std::string& policy, int flows, const std::string& dataDirectory, const std::string& language) {
    return runCommand("SDL_AUDIODRIVER=dummy '" + std::string(POMELINE_EXECUTABLE) + "' --headless --autoplay '" +
                      policy + "' --autoplay-flows " + std::to_string(flows) + " --data-dir '" + dataDirectory +
                      "' --server-url '" + serverUrl() + "'" + (language.empty() ? "" : " --lang " + language) +
                      " 2>/dev/null");
}

GameRun javaAutoplay(const std::string& policy, int flows, const std::string& dataDirectory,
                     const std::string& language) {
    // An instrumented library needs its sanitizer runtimes loaded before the JVM's own libraries.
    const std::string preload(POMELINE_SANITIZER_PRELOAD);
    return runCommand("SDL_AUDIODRIVER=dummy " + (preload.empty() ? "" : "LD_PRELOAD='" + preload + "' ") + "'" +
                      std::string(POMELINE_JAVA_EXECUTABLE) + "' -Xcheck:jni -Djava.library.path='" +
                      POMELINE_PHONE_LIBRARY_DIR + "' -Dpomeline.lang=" + language + " -cp '" +
                      POMELINE_JAVA_HOST_CLASSES + "' " + POMELINE_HOST_PACKAGE + ".Main --autoplay '" + policy +
                      "' --autoplay-flows " + std::to_string(flows) + " --data-dir '" + dataDirectory +
                      "' --server-url '" + serverUrl() + "' 2>&1");
}

std::vector<std::string> checkpoints(const GameRun& run) {
    static const std::regex wallTime(" ok +[0-9]+ ms ");
    std::vector<std::string> found;
    for (const std::string& line : run.lines)
        if (line.rfind("autoplay: stage ", 0) == 0 && line.find(" ok ") != std::string::npos)
            found.push_back(std::regex_replace(line, wallTime, " ok "));
    return found;
}

std::string field(const std::string& line, const std::string& name) {
    std::smatch match;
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
