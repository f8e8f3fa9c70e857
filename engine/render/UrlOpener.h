#pragma once
// Opens a web page in the player's browser. Only absolute http and https
// URLs are accepted: anything else (files, other schemes, URLs with spaces
// or control characters) is refused with a log line, so content or server
// replies can never make the game open a local file or start a program.
// The desktop hands the URL to SDL_OpenURL, which starts the browser
// directly with the URL as one argument, never through a shell.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class UrlOpener {
public:
    using Launcher = std::function<bool(const std::string& url)>;

    /// True when `url` passed the check and the launcher accepted it.
    static bool open(const std::string& url);
    /// The check alone: an http(s) URL with a host and no whitespace or control characters.
    static bool isAllowed(std::string_view url);
    /// Replaces what starts the browser (tests); an empty one restores SDL_OpenURL. Returns the previous one.
    static Launcher setLauncher(Launcher launcher);
};

} // namespace engine
