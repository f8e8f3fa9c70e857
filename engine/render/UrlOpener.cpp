/*
 * Opens a URL in two stages: a check of its scheme and characters, then a launcher function that
 * can be replaced and is shared by the whole process. open() checks first, so a replacement
 * launcher gets the same filtering as SDL.
 */
#include "engine/render/UrlOpener.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/base/Log.h"

namespace engine {
namespace {

bool launchWithSdl(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        logError("open url: cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

UrlOpener::Launcher& launcher() {
    // Built on first use, so it is ready even when another file's static initializer calls
    // setLauncher().
    static UrlOpener::Launcher installed = launchWithSdl;
    return installed;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // std::tolower is undefined for negative values, which a plain char may hold for
               // bytes above 0x7f.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

bool UrlOpener::isAllowed(std::string_view url) {
    static constexpr std::array<std::string_view, 2> schemes = {"https://", "http://"};
    const auto scheme = std::find_if(schemes.begin(), schemes.end(),
                                     [&](std::string_view prefix) { return startsWithIgnoringCase(url, prefix); });
    if (scheme == schemes.end()) return false;
    const std::string_view rest = url.substr(scheme->size());
    if (rest.empty() || rest.front() == '/') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

bool UrlOpener::open(const std::string& url) {
    if (!isAllowed(url)) {
        logError("open url: refused, only http and https pages open: " + url);
        return false;
    }
    return launcher()(url);
}

UrlOpener::Launcher UrlOpener::setLauncher(Launcher replacement) {
    Launcher previous = std::move(launcher());
    launcher() = replacement ? std::move(replacement) : Launcher(launchWithSdl);
    return previous;
}

} // namespace engine
