/*
 * Runs a program in a forked child and feeds its output to the parent through a pipe. Bytes read
 * collect in pending_, from which readLines cuts whole lines, calling readSome for more only when
 * no newline is left. output_ is -1 once reading has stopped and pid_ is -1 once the child is
 * reaped or if none started, so stopReading and finish may be called again.
 */
#include "tools/killtest/PipedChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace killtest {

PipedChild::PipedChild(std::vector<std::string> arguments, Errors errors) {
    int pipeEnds[2];
    if (arguments.empty() || pipe(pipeEnds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        if (errors == Errors::Joined) {
            dup2(pipeEnds[1], STDERR_FILENO);
        } else {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
        }
        close(pipeEnds[0]);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
        // from the parent.
        _exit(127);
    }
    // While the parent held this write end, the pipe would never report its end, even after the
    // child exits.
    close(pipeEnds[1]);
    if (pid_ < 0) {
        close(pipeEnds[0]);
        return;
    }
    output_ = pipeEnds[0];
}

PipedChild::~PipedChild() {
    // Closing first makes a child blocked on a full pipe fail its write instead of stalling the
    // wait.
    stopReading();
    if (pid_ > 0) finish(SIGTERM);
}

void PipedChild::stopReading() {
    if (output_ >= 0) close(output_);
    output_ = -1;
    pending_.clear();
}

PipedChild::Got PipedChild::readSome(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (output_ < 0) return Got::Ended;
        if (left.count() <= 0) return Got::TimedOut;
        pollfd watched{output_, POLLIN, 0};
        // Waits in slices, so a deadline that never comes (kNoDeadline) needs no special case.
        const int slice = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 60'000));
        // An elapsed slice or an interrupted poll goes back to the deadline check.
        if (poll(&watched, 1, slice) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(output_, buffer, sizeof buffer);
        if (got <= 0) return Got::Ended;
        pending_.append(buffer, static_cast<std::size_t>(got));
        return Got::Some;
    }
}

int PipedChild::finish(int signal) {
    if (pid_ <= 0) return -1;
    if (signal != 0) kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace killtest
