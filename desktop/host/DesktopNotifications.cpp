/*
 * Prints notifications and keeps them in a text file that is the only store: no list is held in
 * memory between calls. Scheduling reads the whole file, appends one entry and writes everything
 * back; clearing reads it, splits the entries by the game clock into delivered and cancelled, and
 * writes it empty. Both go through the same line format, so the writer and the parser must agree
 * on keys and types.
 */
#include "desktop/host/DesktopNotifications.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include <picojson.h>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/json/JsonText.h"
#include "engine/platform/FileUtils.h"
#include "game/app/HostClasses.h"

namespace desktop {
namespace {

constexpr const char* kFileName = "notifications.jsonl";
// A damaged line is quoted in the log up to this length.
constexpr std::size_t kQuotedBytes = 200;

// Serialising escapes line breaks inside a title or body, which keeps each entry on one line;
// readPending depends on that because it splits the file at line ends. An entry looks like
// {"body":"b","due":1700000060,"title":"t"}.
std::string toLine(const DesktopNotifications::Pending& pending) {
    picojson::object object;
    object["due"] = picojson::value(static_cast<std::int64_t>(pending.due));
    object["title"] = picojson::value(pending.title);
    object["body"] = picojson::value(pending.body);
    return picojson::value(object).serialize();
}

// The host may be handed any int; a due time past the clock's range means never, not 1901.
std::int32_t dueTime(int delaySeconds) {
    // The sum is made in 64 bits because it can leave the 32-bit range: 1700000000 plus a delay of
    // 2000000000 gives 3700000000, which is then clamped to 2147483647. A negative delay gives a
    // time already past, which clearAll reports as delivered.
    const std::int64_t due = static_cast<std::int64_t>(engine::Clock::now()) + delaySeconds;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(due, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Fills `pending` only when the whole line is valid; on false it is left untouched.
bool fromLine(const std::string& line, DesktopNotifications::Pending& pending) {
    picojson::value value;
    std::string error;
    // The object check has to come before the lookups below, since picojson's get by key requires
    // an object. A missing key then yields a null value, which fails the type checks like a wrong
    // type does.
    if (!engine::parseJsonText(line, value, error) || !value.is<picojson::object>()) return false;
    const picojson::value& due = value.get("due");
    const picojson::value& title = value.get("title");
    const picojson::value& body = value.get("body");
    if (!due.is<std::int64_t>() || !title.is<std::string>() || !body.is<std::string>()) return false;
    // The file can hold a number outside 32 bits, so it is clamped before the narrowing cast:
    // 5000000000 becomes 2147483647 and does not wrap to another date.
    const std::int64_t dueSeconds = std::clamp<std::int64_t>(
        due.get<std::int64_t>(), std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    pending = {static_cast<std::int32_t>(dueSeconds), title.get<std::string>(), body.get<std::string>()};
    return true;
}

} // namespace

DesktopNotifications::DesktopNotifications(std::ostream& output) : output_(output) {}

// The path is built afresh on each call, so it follows the current writable path.
std::string DesktopNotifications::getFilePath() {
    return engine::FileUtils::getInstance().getWritablePath() + kFileName;
}

// Each lambda holds a shared pointer, which keeps the object alive as long as the registration.
// The signature strings fix the argument types: std::get throws if a value of another type arrives
// at that position.
void DesktopNotifications::registerOn(engine::InProcessHostBridge& bridge,
                                      std::shared_ptr<DesktopNotifications> notifications) {
    std::string className(host_class::kLocalNotification);
    bridge.registerStaticMethod(
        className, "scheduleLocal", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        [notifications](auto arguments) {
            // The second title is the phone's status-bar text; a PC has none.
            notifications->schedule(std::get<int>(arguments[0]), std::get<std::string>(arguments[1]),
                                    std::get<std::string>(arguments[3]));
            return engine::HostValue(engine::HostNull{});
        });
    bridge.registerStaticMethod(className, "clearAllLocal", "()V", [notifications](auto) {
        notifications->clearAll();
        return engine::HostValue(engine::HostNull{});
    });
}

void DesktopNotifications::schedule(int delaySeconds, const std::string& title, const std::string& body) {
    Pending pending{dueTime(delaySeconds), title, body};
    // The line is printed before the file is touched, so the message appears even when saving
    // fails. It shows the delay as requested, but the due time after clamping.
    output_ << "notification in " << delaySeconds << " s (at " << pending.due << "): " << title << ": " << body
            << std::endl;
    // Entries from earlier calls and earlier runs are read back first; writing the new one alone
    // would drop them. Equal notifications are not merged.
    std::vector<Pending> all = readPending();
    all.push_back(pending);
    writePending(all);
}

void DesktopNotifications::clearAll() {
    bool damaged = false;
    std::vector<Pending> all = readPending(&damaged);
    // One clock reading serves the whole loop, so all entries are judged against the same moment.
    const std::int32_t now = engine::Clock::now();
    std::size_t cancelled = 0;
    for (const Pending& pending : all) {
        // An entry due exactly now counts as delivered: with now at 1000, due 1000 is delivered
        // and due 1001 is cancelled.
        if (pending.due <= now) {
            output_ << "notification delivered while away (at " << pending.due << "): " << pending.title << ": "
                    << pending.body << std::endl;
        } else {
            ++cancelled;
        }
    }
    if (cancelled > 0) output_ << "notifications cancelled: " << cancelled << std::endl;
    // A file with damaged lines only is emptied too, so they are reported once.
    if (!all.empty() || damaged) writePending({});
}

std::vector<DesktopNotifications::Pending> DesktopNotifications::readPending(bool* damaged) const {
    std::vector<Pending> all;
    std::istringstream lines(engine::FileUtils::getInstance().getStringFromFile(getFilePath()));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Blank lines are skipped but still counted, so the number in the log matches the line in
        // the file.
        if (line.empty()) continue;
        Pending pending;
        if (fromLine(line, pending)) {
            all.push_back(std::move(pending));
        } else {
            engine::logError(getFilePath() + " line " + std::to_string(number) +
                             " is not a notification; left out: " + line.substr(0, kQuotedBytes));
            // The flag is only ever set, not reset, so the caller must start it at false.
            if (damaged) *damaged = true;
        }
    }
    return all;
}

// Replaces the whole file; an empty list writes an empty text. A failed write is logged but not
// reported to the caller, which carries on as usual.
void DesktopNotifications::writePending(const std::vector<Pending>& pending) const {
    std::string text;
    for (const Pending& entry : pending)
        text += toLine(entry) + "\n";
    if (!engine::FileUtils::getInstance().writeFileAtomically(getFilePath(), text)) {
        engine::logError("cannot write " + getFilePath() + "; pending notifications are not kept");
    }
}

} // namespace desktop
