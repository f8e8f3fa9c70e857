#pragma once
// Native callbacks: the host's calls into the library (a share finished, an
// ad loaded, a video was watched). The library sets one handler per host
// class and method; every backend delivers to the same handlers: the JNI
// exports for a Java host, direct calls for the desktop host and tests.
// Handlers post custom events and touch engine objects, so callbacks must
// arrive on the main thread.

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "engine/host/HostValue.h"

namespace engine {

using HostCallback = std::function<void(std::span<const HostValue> arguments)>;

class HostCallbacks {
public:
    static HostCallbacks& getInstance();

    /// Sets or replaces the handler of `className`.`method`; an empty handler removes it.
    void setCallback(std::string className, std::string method, HostCallback callback);
    bool hasCallback(std::string_view className, std::string_view method) const;
    void removeAll();

    /// Runs the handler with `arguments`. Without one the callback is
    /// dropped with a log line and false is returned. A handler may replace
    /// or remove itself while it runs.
    bool invoke(std::string_view className, std::string_view method, std::span<const HostValue> arguments = {});

private:
    HostCallbacks() = default;

    std::map<std::pair<std::string, std::string>, HostCallback, std::less<>> callbacks_;
};

} // namespace engine
