#pragma once
// The device's own description of itself, as the engine sees it: the
// language the user chose. The host sets it at start-up; until then it comes
// from the process locale (LC_ALL, LC_MESSAGES, LANG), "en" when none is set.

#include <string>
#include <string_view>

namespace engine {

class Device {
public:
    /// Language code such as "ja", "en" or "zh_CN".
    static std::string getLanguageCode();
    static void setLanguageCode(std::string code);
    /// True for "ja" with or without a region ("ja_JP").
    static bool isJapanese();

    /// The language code of a POSIX locale name: "ja_JP.UTF-8" -> "ja",
    /// "zh_CN.UTF-8" -> "zh_CN", "C" or empty -> "en".
    static std::string languageCodeFromLocale(std::string_view locale);
    /// The language code of the process locale.
    static std::string getLocaleLanguageCode();
};

} // namespace engine
