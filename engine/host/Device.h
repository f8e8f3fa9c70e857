#pragma once
// The device's own description of itself, as the engine sees it: the
// language the user chose. A host that knows it sets it at start-up (the
// desktop host does, from --lang or the locale). Otherwise the host is asked
// through the host bridge: a Java host's main activity reports the device's
// language code (see getHostLanguageCode). Only when the host cannot tell does
// the engine fall back to the process locale (LC_ALL, LC_MESSAGES, LANG),
// "en" when none is set; a phone's process has no meaningful locale.

#include <string>
#include <string_view>

namespace engine {

class Device {
public:
    /// The host's main activity and its static method that reports the device language.
    static constexpr std::string_view kHostActivityClass = "AppActivity";
    static constexpr std::string_view kGetCurrentLanguage = "getCurrentLanguage";
    static constexpr std::string_view kGetCurrentLanguageSignature = "()Ljava/lang/String;";

    /// Language code such as "ja", "en" or "zh_CN": the one set, else the host's, else the locale's.
    static std::string getLanguageCode();
    /// An empty code hands the choice back to the host (and the locale).
    static void setLanguageCode(std::string code);
    /// True for "ja" with or without a region ("ja_JP").
    static bool isJapanese();

    /// What the host reports, asked again on every call; empty when the host has no such call.
    static std::string getHostLanguageCode();

    /// The language code of a POSIX locale name: "ja_JP.UTF-8" -> "ja",
    /// "zh_CN.UTF-8" -> "zh_CN", "C" or empty -> "en".
    static std::string languageCodeFromLocale(std::string_view locale);
    /// The language code of the process locale.
    static std::string getLocaleLanguageCode();
};

} // namespace engine
