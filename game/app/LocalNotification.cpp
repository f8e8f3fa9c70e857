#include "game/app/LocalNotification.h"

#include <climits>
#include <new>

#include "engine/host/HostBridge.h"
#include "game/app/HostClasses.h"

namespace {

constexpr std::string_view kScheduleLocal = "scheduleLocal";
constexpr std::string_view kScheduleLocalSignature = "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr std::string_view kClearAllLocal = "clearAllLocal";
constexpr std::string_view kClearAllLocalSignature = "()V";

// The host takes the delay as a Java int; a longer one is as good as never.
int toHostDelay(long seconds) {
    if (seconds > INT_MAX) return INT_MAX;
    if (seconds < INT_MIN) return INT_MIN;
    return static_cast<int>(seconds);
}

} // namespace

LocalNotification::Data* LocalNotification::Data::create() {
    auto* data = new (std::nothrow) Data();
    if (!data) return nullptr;
    if (!data->init()) {
        data->release();
        return nullptr;
    }
    data->autorelease();
    return data;
}

void LocalNotification::scheduleLocal(const Data* data, int /*tag*/) {
    if (!data) return;
    // The host's method takes the title in two places (its title and its
    // status-bar text).
    std::string title = data->getAlertAction();
    engine::HostBridge::callStaticVoid(host_class::kLocalNotification, kScheduleLocal, kScheduleLocalSignature,
                                       {toHostDelay(data->getFireDate()), title, title, data->getAlertBody()});
}

void LocalNotification::clearAllLocal() {
    engine::HostBridge::callStaticVoid(host_class::kLocalNotification, kClearAllLocal, kClearAllLocalSignature);
}
