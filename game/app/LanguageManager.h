#pragma once
// Localised texts by key, and the device language as the host reports it.
//
// The manager is the parsed language file itself: "ja.json" when the host
// reports Japanese, "en.json" otherwise, found through the resource search
// paths. The file is read once per process, when the singleton is built.
// A missing or malformed file, a missing key or a value that is not a
// string reads as empty text (and is logged). Main thread only.

#include <string>
#include <string_view>

#include <rapidjson/document.h>

class LanguageManager : public rapidjson::Document {
public:
    /// Device language numbers (see getCurrentLanguage).
    static constexpr int kEnglish = 0;
    static constexpr int kJapanese = 10;

    static LanguageManager& getInstance();

    /// Asks the host for its language code on every call and maps it:
    /// "en" 0, other "zh..." 1, "zh_CN" 2, "fr" 3, "it" 4, "de" 5, "es" 6,
    /// "nl" 7, "ru" 8, "ko" 9, "ja" 10, "hu" 11, "pt" 12, "ar" 13, "nb" 14,
    /// "pl" 15, "tr" 16, "uk" 17, "ro" 18, "bg" 19, anything else 0.
    static int getCurrentLanguage();
    /// The number of a language code, as getCurrentLanguage maps it.
    static int languageNumberForCode(std::string_view code);

    /// The text of the first member named `key`; empty when there is none.
    std::string getStringForKey(std::string_view key) const;
    /// getStringForKey on the singleton.
    static std::string getString(std::string_view key);

    /// Reads the language file of the current language again, replacing
    /// what was loaded. The singleton does this once when it is built.
    void load();
    /// The file load() reads: "ja.json" or "en.json".
    static std::string getLanguageFileName();

private:
    LanguageManager();

    bool loaded_ = false;
};
