#pragma once
// The desktop's LocalNotification host class. A PC shows no notifications
// of its own, so each one is printed when it is scheduled and kept with its
// due time (game clock, seconds since the epoch) in "notifications.jsonl"
// in the writable path, one JSON object per line. Cancelling all, as a
// phone would, reports the ones that fell due while the game was away as
// delivered, drops the rest and empties the file. The file outlives the
// process, like a phone's pending notifications.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/host/InProcessHostBridge.h"

namespace desktop {

class DesktopNotifications {
public:
    struct Pending {
        std::int32_t due = 0;
        std::string title;
        std::string body;
    };

    /// Prints to `output`, which outlives this object.
    explicit DesktopNotifications(std::ostream& output);

    /// Registers scheduleLocal and clearAllLocal on `bridge`; they call into
    /// `notifications`, which must outlive the registration.
    static void registerOn(engine::InProcessHostBridge& bridge, std::shared_ptr<DesktopNotifications> notifications);

    void schedule(int delaySeconds, const std::string& title, const std::string& body);
    void clearAll();
    /// What is kept in the file now, in scheduling order. Lines that cannot
    /// be read are logged and left out (`damaged` is then set); the next
    /// schedule or clear rewrites the file without them.
    std::vector<Pending> readPending(bool* damaged = nullptr) const;

    static std::string getFilePath();

private:
    void writePending(const std::vector<Pending>& pending) const;

    std::ostream& output_;
};

} // namespace desktop
