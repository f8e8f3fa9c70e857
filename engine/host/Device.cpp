/*
 * Picks the game's language code from three sources in turn: the code set by the host program, the
 * bridge's answer, then the process locale. Only the set code is stored; the other two are looked
 * up on each request.
 */
#include "engine/host/Device.h"

#include <cstdlib>

#include "engine/host/HostBridge.h"

namespace engine {
namespace {

std::string localeOfProcess() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to an empty string counts as unset, so the next one is tried.
        if (value && *value) return value;
    }
    return {};
}

std::string& languageCode() {
    static std::string code;
    return code;
}

} // namespace

// Cuts the encoding and modifier first, then the region: "de_DE.UTF-8" becomes "de_DE", then "de".
std::string Device::languageCodeFromLocale(std::string_view locale) {
    std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return "en";
    std::string_view language = name.substr(0, name.find_first_of("_-"));
    // Simplified Chinese is the one region the game tells apart.
    if (language == "zh") {
        // The size test keeps substr from throwing on a bare "zh". "zh-Hans" gives region "Hans"
        // and so "zh_CN", while "zh_TW" gives plain "zh".
        std::string_view region = name.size() > 3 ? name.substr(3) : std::string_view();
        return region == "CN" || region == "SG" || region == "Hans" ? "zh_CN" : "zh";
    }
    return std::string(language);
}

std::string Device::getLanguageCode() {
    if (!languageCode().empty()) return languageCode();
    // Asked only of a host that has the call: a host without it is the normal case off the phone.
    const bool hostKnows =
        HostBridge::get().hasStaticMethod(kHostActivityClass, kGetCurrentLanguage, kGetCurrentLanguageSignature);
    // An empty reply from the host also falls through to the locale.
    if (std::string fromHost = hostKnows ? getHostLanguageCode() : ""; !fromHost.empty()) return fromHost;
    return getLocaleLanguageCode();
}

std::string Device::getHostLanguageCode() {
    return HostBridge::callStaticString(kHostActivityClass, kGetCurrentLanguage, kGetCurrentLanguageSignature);
}

std::string Device::getLocaleLanguageCode() { return languageCodeFromLocale(localeOfProcess()); }

void Device::setLanguageCode(std::string code) { languageCode() = std::move(code); }

bool Device::isJapanese() {
    std::string code = getLanguageCode();
    return code == "ja" || code.starts_with("ja_") || code.starts_with("ja-");
}

} // namespace engine
