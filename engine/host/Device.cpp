#include "engine/host/Device.h"

#include <cstdlib>
#include <optional>

namespace engine {
namespace {

std::string localeOfProcess() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

std::optional<std::string>& languageCode() {
    static std::optional<std::string> code;
    return code;
}

} // namespace

std::string Device::languageCodeFromLocale(std::string_view locale) {
    std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return "en";
    std::string_view language = name.substr(0, name.find_first_of("_-"));
    // Simplified Chinese is the one region the game tells apart.
    if (language == "zh") {
        std::string_view region = name.size() > 3 ? name.substr(3) : std::string_view();
        return region == "CN" || region == "SG" || region == "Hans" ? "zh_CN" : "zh";
    }
    return std::string(language);
}

std::string Device::getLanguageCode() {
    if (!languageCode()) languageCode() = getLocaleLanguageCode();
    return *languageCode();
}

std::string Device::getLocaleLanguageCode() { return languageCodeFromLocale(localeOfProcess()); }

void Device::setLanguageCode(std::string code) { languageCode() = std::move(code); }

bool Device::isJapanese() {
    std::string code = getLanguageCode();
    return code == "ja" || code.starts_with("ja_") || code.starts_with("ja-");
}

} // namespace engine
