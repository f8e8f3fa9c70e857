#include "tools/killtest/DevServerProcess.h"

namespace killtest {

namespace {
constexpr char kListening[] = "listening on ";

std::vector<std::string> serverArguments(const std::string& program, const std::string& dataDirectory,
                                         DevServerProcess::Clock clock) {
    std::vector<std::string> arguments{program, "--port", "0", "--data", dataDirectory};
    // Its clock follows the one autoplay moves (the login days), which no player's server would allow.
    if (clock == DevServerProcess::Clock::Controlled) arguments.emplace_back("--clock-control");
    return arguments;
}

} // namespace

DevServerProcess::DevServerProcess(const std::string& program, const std::string& dataDirectory, Clock clock)
    : process_(serverArguments(program, dataDirectory, clock)) {
    // Its first line on standard output names the address: "listening on http://127.0.0.1:PORT".
    process_.readLines(PipedChild::kNoDeadline, [this](std::string line) {
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(kListening, 0) == 0) url_ = line.substr(sizeof kListening - 1);
        return false;
    });
    // The server's later output is not needed.
    process_.stopReading();
}

} // namespace killtest
