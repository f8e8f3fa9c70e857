#pragma once
// The desktop's sharing and picture-saving host classes (share/Twitter,
// share/Facebook, share/Image). A PC has no social apps to hand a post to,
// so a share is written to "<data dir>/shares/" (a text file with the title,
// text and link, and a copy of the picture beside it) and the player says
// in the game's dialog whether it was posted, cancelled or failed; scripted
// runs take the answer from the options instead. Saving a picture copies it into the
// user's Pictures folder (XDG) and reports honestly whether that worked.
// Answers reach the game as the host's native callbacks on the next frame,
// never inside the call that asked, as a phone's share sheet would.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/host/InProcessHostBridge.h"

namespace desktop {

enum class ShareAnswer { Posted, Cancelled, Failed };

/// "posted", "cancelled" or "failed"; nothing for other text.
std::optional<ShareAnswer> parseShareAnswer(std::string_view text);

struct DesktopSharingOptions {
    /// Where shares are written; must end with '/'.
    std::string sharesDirectory;
    /// Where saved pictures go; must end with '/'. Empty: the user's XDG Pictures folder.
    std::string picturesDirectory;
    /// The fixed answer of scripted runs; without one the player is asked through `ask`.
    std::optional<ShareAnswer> answer;
    /// Asks the player how the share to `service` went and hands the answer on, now or later;
    /// empty: shares are cancelled.
    std::function<void(const std::string& service, std::function<void(ShareAnswer)> answered)> ask;
};

class DesktopSharing : public std::enable_shared_from_this<DesktopSharing> {
public:
    explicit DesktopSharing(DesktopSharingOptions options);
    ~DesktopSharing();
    DesktopSharing(const DesktopSharing&) = delete;
    DesktopSharing& operator=(const DesktopSharing&) = delete;

    /// Registers init and share of both services and Image's save on `bridge`.
    static void registerOn(engine::InProcessHostBridge& bridge, std::shared_ptr<DesktopSharing> sharing);

    /// Writes the share and asks for the answer; `hostClass` gets it as its callback.
    void share(std::string_view hostClass, const std::string& title, const std::string& text, const std::string& link,
               const std::string& imagePath);
    /// Copies the picture `requested` (a file, or a shipped picture named "res/...") into the Pictures
    /// folder; Image's success or fail follows.
    void saveImage(const std::string& requested);

    /// The user's Pictures folder from XDG_PICTURES_DIR, the user-dirs file, else ~/Pictures; ends with '/'.
    static std::string xdgPicturesDirectory();
    /// The game's message box with the buttons Posted (Return), Cancelled (Escape) and Failed.
    static void askInDialog(const std::string& service, std::function<void(ShareAnswer)> answered);

private:
    void answer(std::string_view hostClass, const std::string& service, const std::string& record, ShareAnswer answer);
    /// Runs the host's `callback` of `hostClass` at the start of the next frame.
    void answerLater(std::string hostClass, std::string callback);
    /// A post that could not be written: one log line and a message box naming the folder and the reason.
    void reportUnwritten(const std::filesystem::path& record, const std::string& reason);

    DesktopSharingOptions options_;
    long answers_ = 0;
};

} // namespace desktop
