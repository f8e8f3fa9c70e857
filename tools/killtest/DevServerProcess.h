#pragma once
// The development server (pomeline-devserver) in a process of its own on a
// free port of 127.0.0.1, for runs of the game that download its package,
// with its clock under the control of autoplay (--clock-control) or, as
// scripts/run.sh starts it for a player, on its own: started by the
// constructor, stopped (SIGTERM, then waited for) by the destructor.

#include <string>

#include "tools/killtest/PipedChild.h"

namespace killtest {

class DevServerProcess {
public:
    enum class Clock { Controlled, Own };
    /// Starts `program` with its accounts database in `dataDirectory`.
    DevServerProcess(const std::string& program, const std::string& dataDirectory, Clock clock = Clock::Controlled);
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    /// "http://127.0.0.1:PORT" once it listens; empty when it did not start.
    const std::string& getUrl() const { return url_; }

private:
    PipedChild process_;
    std::string url_;
};

} // namespace killtest
