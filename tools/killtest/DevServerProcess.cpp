#include "tools/killtest/DevServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace killtest {

DevServerProcess::DevServerProcess(const std::string& program, const std::string& dataDirectory) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(pipeEnds[0]);
        // Its clock follows the one autoplay moves (the login days), which no player's server would allow.
        execl(program.c_str(), program.c_str(), "--port", "0", "--data", dataDirectory.c_str(), "--clock-control",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    if (pid_ < 0) {
        close(pipeEnds[0]);
        return;
    }
    // Its first line on standard output names the address: "listening on http://127.0.0.1:PORT".
    FILE* output = fdopen(pipeEnds[0], "r");
    char line[256];
    constexpr char kListening[] = "listening on ";
    if (output && std::fgets(line, sizeof line, output)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (text.rfind(kListening, 0) == 0) url_ = text.substr(sizeof kListening - 1);
    }
    // The server's later output is not needed; the pipe closes with the reader.
    if (output) std::fclose(output);
}

DevServerProcess::~DevServerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

} // namespace killtest
