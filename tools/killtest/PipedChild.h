#pragma once
// A program in a process of its own whose standard output this process reads
// through a pipe, line by line; its standard error is discarded, or joins the
// output (a program's log). Started by the constructor; `finish` (or the
// destructor, with SIGTERM) ends it.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace killtest {

class PipedChild {
public:
    enum class Errors { Discarded, Joined };
    /// Runs `arguments[0]` with `arguments` (and this process's environment).
    explicit PipedChild(std::vector<std::string> arguments, Errors errors = Errors::Discarded);
    ~PipedChild();
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    /// For `readLines` that waits as long as the program runs: a program that signals its readiness, or one
    /// that must end, is waited for whatever the machine's pace (the test runner's time limit catches a hang).
    static constexpr std::chrono::steady_clock::time_point kNoDeadline = std::chrono::steady_clock::time_point::max();

    bool started() const { return pid_ > 0; }
    /// Hands each output line to `read` until `read` returns false, the output ends (true) or
    /// `deadline` passes (false).
    template <class Read> bool readLines(std::chrono::steady_clock::time_point deadline, Read read);
    /// Stops reading: what the program writes later is dropped.
    void stopReading();
    /// Sends `signal` (none when 0), waits for the end; the exit status, -1 after a signal.
    int finish(int signal);

private:
    /// Appends what the pipe has to the pending text, waiting for it at most until `deadline`.
    enum class Got { Some, Ended, TimedOut };
    Got readSome(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
};

template <class Read> bool PipedChild::readLines(std::chrono::steady_clock::time_point deadline, Read read) {
    for (;;) {
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (!read(line)) return false;
        }
        const Got got = readSome(deadline);
        if (got == Got::Ended) return true;
        if (got == Got::TimedOut) return false;
    }
}

} // namespace killtest
