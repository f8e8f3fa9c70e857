#pragma once
// The desktop host application: the host classes the game calls, living in
// the process, plus the device language and the analytics log. The desktop
// main installs it once, after the writable path is set and before the
// application object launches:
//
//   desktop::DesktopHostOptions host;
//   host.language = options.language;          // --lang; empty = from the locale
//   auto bridge = desktop::installDesktopHost(host);
//
// Host classes that arrive later register on the returned bridge.

#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include "desktop/host/DesktopAds.h"
#include "desktop/host/DesktopSharing.h"
#include "engine/host/InProcessHostBridge.h"

namespace desktop {

struct DesktopHostOptions {
    /// Device language code ("ja", "en", "zh_CN", ...); empty takes it from
    /// the process locale (LC_ALL, LC_MESSAGES, LANG).
    std::string language;
    /// Where host messages (notifications) are printed; must outlive the host.
    std::ostream* output = &std::cout;
    /// The analytics log; empty writes "analytics.log" in the writable path.
    std::string analyticsPath;
    /// The answer every share gets (--share-answer); without one the game's dialog asks the player.
    std::optional<ShareAnswer> shareAnswer;
    /// Whether a player is there to watch a simulated video to its end (a window run that is not scripted).
    bool interactive = false;
    /// Where saved pictures go (--pictures-dir); empty: the XDG Pictures folder.
    std::string picturesDirectory;
    /// Simulated ad networks: which fill what, how overlays end without a player.
    DesktopAdsOptions ads;
};

/// The language code the host reports for `options`.
std::string desktopLanguageCode(const DesktopHostOptions& options);

/// Installs the host bridge with LocalNotification, AppActivity, sharing (shares in
/// "<writable path>shares/"), picture saving and the simulated ad networks, sets the
/// engine's device language to the host's, and installs the analytics log.
std::shared_ptr<engine::InProcessHostBridge> installDesktopHost(const DesktopHostOptions& options);

} // namespace desktop
