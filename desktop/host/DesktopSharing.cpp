/*
 * Records each share as a text file with a copy of its picture beside it, copies saved pictures
 * into a folder, and reports each outcome to the game by callback name. The bridge methods unpack
 * their arguments and call share() or saveImage(), and both paths end in answerLater(), which
 * queues the callback on the Director's scheduler with this object as target. A dialog's answer
 * returns through a weak pointer, so the object must be owned by a shared_ptr or that answer is
 * lost.
 */
#include "desktop/host/DesktopSharing.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "desktop/host/FilledText.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/host/HostCallbacks.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/Director.h"
#include "game/app/HostClasses.h"
#include "game/app/LanguageManager.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// Four Java strings and no result. The lambda registered under this signature reads arguments 0 to
// 3, so the two must change together.
constexpr std::string_view kShareSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// Every class other than kTwitter counts as facebook, which holds because registerOn passes only
// the two share classes.
std::string serviceName(std::string_view hostClass) {
    return hostClass == host_class::kTwitter ? "twitter" : "facebook";
}

/// The service as players read its name in a dialog (the record files keep the short name).
std::string serviceTitle(const std::string& service) { return service == "twitter" ? "Twitter" : "Facebook"; }

// Failed leaves the switch so that it shares the final "fail" with values outside the enum.
std::string_view callbackFor(ShareAnswer answer) {
    switch (answer) {
    case ShareAnswer::Posted:
        return "success";
    case ShareAnswer::Cancelled:
        return "cancelled";
    case ShareAnswer::Failed:
        break;
    }
    return "fail";
}

// An argument that holds no string, such as a null, becomes empty text instead of throwing;
// share() then reads an empty image path as "no picture".
std::string stringArgument(const engine::HostValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

/// "20231114-221320" of the game clock, for file names that sort by time.
std::string timeStamp() {
    const std::time_t now = engine::Clock::now();
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The 32-bit clock ends in 2038, so the year has four digits and the text takes 15 characters
    // plus its terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

/// `directory` + `name`, or with "-2", "-3"... before the extension when that file exists.
fs::path freePath(const fs::path& directory, const fs::path& name) {
    fs::path candidate = directory / name;
    // The suffix is built from the original name, not from the last candidate, so "7.png" is
    // followed by "7-2.png" and "7-3.png", never "7-2-3.png".
    for (int number = 2; fs::exists(candidate); ++number) {
        candidate = directory / (name.stem().string() + "-" + std::to_string(number) + name.extension().string());
    }
    return candidate;
}

/// The value of XDG_PICTURES_DIR in a user-dirs file ("$HOME/Pictures"); empty when absent.
std::string picturesFromUserDirs(const std::string& home) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is ignored, as if it were unset.
    const std::string config = configHome && *configHome == '/' ? configHome : home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=";
    for (std::string line; std::getline(file, line);) {
        // Searching from position 0 only makes this a prefix test, so a commented-out entry
        // starting with "#" is passed over.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        // The size check keeps a lone quote from counting as both ends, where size() - 2 would
        // wrap around.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Dropping the five characters of "$HOME" turns "$HOME/Pictures" into
        // "/home/user/Pictures" when home is "/home/user".
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        return value;
    }
    // A missing file yields no lines and also ends here; the caller treats the empty result as
    // "not configured".
    return {};
}

} // namespace

std::optional<ShareAnswer> parseShareAnswer(std::string_view text) {
    if (text == "posted") return ShareAnswer::Posted;
    if (text == "cancelled") return ShareAnswer::Cancelled;
    if (text == "failed") return ShareAnswer::Failed;
    return std::nullopt;
}

DesktopSharing::DesktopSharing(DesktopSharingOptions options) : options_(std::move(options)) {}

// Answers still queued under this target are dropped, so no callback reaches the game after the
// host is gone.
DesktopSharing::~DesktopSharing() { engine::Director::getInstance().getScheduler().unscheduleAllForTarget(this); }

// The share and save lambdas each hold the shared_ptr, so the registrations keep the object alive.
// hostClass is captured as a view, so the text behind it must outlive them too.
void DesktopSharing::registerOn(engine::InProcessHostBridge& bridge, std::shared_ptr<DesktopSharing> sharing) {
    for (std::string_view hostClass : {host_class::kTwitter, host_class::kFacebookShare}) {
        bridge.registerStaticMethod(std::string(hostClass), "init", "()V", [](auto) { return engine::HostNull{}; });
        bridge.registerStaticMethod(
            std::string(hostClass), "share", std::string(kShareSignature), [sharing, hostClass](auto arguments) {
                sharing->share(hostClass, stringArgument(arguments[0]), stringArgument(arguments[1]),
                               stringArgument(arguments[2]), stringArgument(arguments[3]));
                return engine::HostNull{};
            });
    }
    bridge.registerStaticMethod(std::string(host_class::kImage), "save", "(Ljava/lang/String;)V",
                                [sharing](auto arguments) {
                                    sharing->saveImage(stringArgument(arguments[0]));
                                    return engine::HostNull{};
                                });
}

void DesktopSharing::share(std::string_view hostClass, const std::string& title, const std::string& text,
                           const std::string& link, const std::string& imagePath) {
    const std::string service = serviceName(hostClass);
    std::error_code error;
    // A failure here is not tested on its own: opening the record below then fails and is reported
    // there.
    fs::create_directories(options_.sharesDirectory, error);
    // Two shares to one service within a second get distinct names, such as
    // "20231114-221320-twitter.txt" and "20231114-221320-twitter-2.txt".
    const fs::path record = freePath(options_.sharesDirectory, timeStamp() + "-" + service + ".txt");
    std::string picture;
    if (!imagePath.empty()) {
        fs::path copy = record;
        // The copy takes the record's name, whatever the source was called. freePath checked only
        // the .txt name, so a leftover .png is overwritten.
        copy.replace_extension(".png");
        if (fs::copy_file(imagePath, copy, fs::copy_options::overwrite_existing, error)) {
            picture = copy.filename().string();
        } else {
            // A picture that cannot be copied does not stop the share; the record then says
            // "(none)".
            engine::logWarning("desktop share: the picture " + imagePath + " could not be copied: " + error.message());
        }
    }
    // Cleared so that a non-zero errno after the write stems from these steps and not from an
    // earlier call.
    errno = 0;
    std::ofstream file(record);
    file << "service: " << service << "\ntitle: " << title << "\nlink: " << link
         << "\npicture: " << (picture.empty() ? "(none)" : picture) << "\n\n"
         << text << "\n";
    // Closing flushes the buffer, so a failure such as a full disk shows in the stream state
    // before it is tested.
    file.close();
    const bool written = static_cast<bool>(file);
    if (!written) {
        reportUnwritten(record, errno != 0 ? std::strerror(errno) : "the write failed");
        // The game's own answer to a failure is the phone's (install the official app), which
        // would be wrong here: the host has said what went wrong, and nothing was posted.
        answerLater(std::string(hostClass), std::string(callbackFor(ShareAnswer::Cancelled)));
        return;
    }

    // A fixed answer wins over the dialog, so scripted runs do not wait for a player.
    if (options_.answer) {
        answer(hostClass, service, record.string(), *options_.answer);
    } else if (options_.ask) {
        // The dialog may outlive a host torn down under it (the end of a run); its answer then goes nowhere.
        std::weak_ptr<DesktopSharing> self = weak_from_this();
        // service and path are captured by value because the dialog may answer after share() has
        // returned.
        options_.ask(service, [self, hostClass, service, path = record.string()](ShareAnswer given) {
            if (auto sharing = self.lock()) sharing->answer(hostClass, service, path, given);
        });
    } else {
        engine::logInfo("desktop share: nobody to ask and no --share-answer; the share counts as cancelled");
        answer(hostClass, service, record.string(), ShareAnswer::Cancelled);
    }
}

void DesktopSharing::answer(std::string_view hostClass, const std::string& service, const std::string& record,
                            ShareAnswer given) {
    engine::logInfo("desktop share: " + service + " share written to " + record + ", answered " +
                    std::string(callbackFor(given)));
    answerLater(std::string(hostClass), std::string(callbackFor(given)));
}

void DesktopSharing::reportUnwritten(const fs::path& record, const std::string& reason) {
    engine::logError("desktop share: " + record.string() + " could not be written (" + reason +
                     "); the share counts as cancelled");
    engine::MessageBox::show(filledText(LanguageManager::getString("content_desktop_share_unwritten"),
                                        {{"##FOLDER##", options_.sharesDirectory}, {"##REASON##", reason}}),
                             LanguageManager::getString("title_desktop_share_unwritten"));
}

namespace {

/// The game names shipped pictures as the phone's asset paths ("res/images/still/7.png"); on the desktop
/// they are found through the resource search paths. Any other path is a file path as it stands.
std::string pictureFile(const std::string& path) {
    constexpr std::string_view kAssetPrefix = "res/";
    std::error_code error;
    // A file that exists under the path as given wins over the search; otherwise
    // "res/images/still/7.png" is looked up as "images/still/7.png".
    if (path.rfind(kAssetPrefix, 0) != 0 || fs::is_regular_file(path, error)) return path;
    const std::string found = engine::FileUtils::getInstance().fullPathForFilename(path.substr(kAssetPrefix.size()));
    // When the search finds nothing, the requested path is kept, so saveImage() fails on it and
    // names it in the warning.
    return found.empty() ? path : found;
}

} // namespace

void DesktopSharing::saveImage(const std::string& requested) {
    const std::string path = pictureFile(requested);
    const fs::path directory = options_.picturesDirectory.empty() ? xdgPicturesDirectory() : options_.picturesDirectory;
    std::error_code error;
    bool saved = false;
    if (!path.empty() && fs::is_regular_file(path, error)) {
        fs::create_directories(directory, error);
        const fs::path target = freePath(directory, fs::path(path).filename());
        // Without options copy_file refuses an existing target, hence the free name chosen first.
        saved = fs::copy_file(path, target, error);
        if (saved) engine::logInfo("desktop: picture saved to " + target.string());
    }
    if (!saved) {
        // An empty path or a directory leaves error clear, so the message then ends without a
        // reason.
        engine::logWarning("desktop: the picture '" + path + "' could not be saved to " + directory.string() +
                           (error ? ": " + error.message() : std::string()));
    }
    answerLater(std::string(host_class::kImage), saved ? "success" : "fail");
}

void DesktopSharing::answerLater(std::string hostClass, std::string callback) {
    // The counter gives each answer its own key, so two answers waiting for the same frame stay
    // separate entries.
    const std::string key = "desktop-host-answer-" + std::to_string(++answers_);
    engine::Director::getInstance().getScheduler().schedule(
        [hostClass = std::move(hostClass), callback = std::move(callback)](float) {
            engine::HostCallbacks::getInstance().invoke(hostClass, callback);
        },
        this, 0, key, false, 0);
}

// Tries the environment, then the user-dirs file, then "Pictures" under the home directory;
// without HOME that is "./Pictures/".
std::string DesktopSharing::xdgPicturesDirectory() {
    const char* home = std::getenv("HOME");
    const std::string homeDirectory = home && *home ? home : ".";
    const char* fromEnvironment = std::getenv("XDG_PICTURES_DIR");
    std::string directory = fromEnvironment && *fromEnvironment == '/' ? fromEnvironment : "";
    if (directory.empty()) directory = picturesFromUserDirs(homeDirectory);
    if (directory.empty()) directory = homeDirectory + "/Pictures";
    // The fallback above guarantees a non-empty string, which back() requires.
    if (directory.back() != '/') directory += '/';
    return directory;
}

void DesktopSharing::askInDialog(const std::string& service, std::function<void(ShareAnswer)> answered) {
    // Indexed by the button's position, so the order must match request.buttons and the default
    // and cancel indices below.
    static constexpr ShareAnswer kButtons[] = {ShareAnswer::Posted, ShareAnswer::Cancelled, ShareAnswer::Failed};
    engine::MessageBoxRequest request;
    const std::string title = serviceTitle(service);
    request.title = filledText(LanguageManager::getString("title_desktop_share"), {{"##SERVICE##", title}});
    request.message = filledText(LanguageManager::getString("content_desktop_share"), {{"##SERVICE##", title}});
    request.buttons = {LanguageManager::getString("desktop_share_posted"),
                       LanguageManager::getString("desktop_share_cancelled"),
                       LanguageManager::getString("desktop_share_failed")};
    request.defaultButton = 0;
    request.cancelButton = 1;
    request.answered = [answered = std::move(answered)](std::size_t button) {
        // An index beyond the three buttons counts as cancelled.
        answered(button < std::size(kButtons) ? kButtons[button] : ShareAnswer::Cancelled);
    };
    engine::MessageBox::ask(std::move(request));
}

} // namespace desktop
