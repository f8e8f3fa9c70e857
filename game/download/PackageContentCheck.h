#pragma once
// What a new version of the resource package must keep before the game uses
// it: the content checker's rules, as CI holds the shipped content to them,
// on the version laid over the installed content. A version that breaks them
// (a chapter that can never end, a screen layout without the nodes its code
// looks up) is refused like a file whose md5 is wrong, and the version in use
// stays. Main thread only.

#include <string>

#include "engine/platform/network/AssetDownloader.h"

namespace package_content_check {

/// Why the version in `versionFolder` must not be used (how many problems, and the first
/// ones), or empty when it keeps every rule.
std::string refusal(const std::string& versionFolder);

/// The download scene's downloader settings: the defaults, with the check above.
engine::AssetDownloaderSettings downloaderSettings();

} // namespace package_content_check
