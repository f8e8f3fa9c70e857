/*
 * Reads one JSON file of texts into the singleton's own document and answers key lookups from it.
 * The constructor runs load(), which picks the file from the host's language code, so the search
 * paths must be in place before the first getInstance() call. If the host's language changes
 * later, getCurrentLanguage() follows at once, but the texts stay as they are until load() runs
 * again.
 */
#include "game/app/LanguageManager.h"

#include <array>
#include <cstring>
#include <utility>

#include "engine/base/Log.h"
#include "engine/host/Device.h"
#include "engine/json/JsonText.h"
#include "engine/platform/FileUtils.h"

namespace {

constexpr std::array<std::pair<std::string_view, int>, 19> kLanguageNumbers{{
    {"en", 0},  {"zh_CN", 2}, {"fr", 3},  {"it", 4},  {"de", 5},  {"es", 6},  {"nl", 7},
    {"ru", 8},  {"ko", 9},    {"ja", 10}, {"hu", 11}, {"pt", 12}, {"ar", 13}, {"nb", 14},
    {"pl", 15}, {"tr", 16},   {"uk", 17}, {"ro", 18}, {"bg", 19},
}};
constexpr int kOtherChinese = 1;

} // namespace

LanguageManager::LanguageManager() { load(); }

LanguageManager& LanguageManager::getInstance() {
    // Never deleted, so the texts stay readable while static objects are destroyed at exit.
    static LanguageManager* instance = new LanguageManager();
    return *instance;
}

int LanguageManager::languageNumberForCode(std::string_view code) {
    for (const auto& [name, number] : kLanguageNumbers) {
        if (code == name) return number;
    }
    // Comes after the exact matches: "zh_CN" has already returned 2, while "zh_TW" or plain "zh"
    // ends up here as 1.
    if (code.starts_with("zh")) return kOtherChinese;
    return kEnglish;
}

int LanguageManager::getCurrentLanguage() { return languageNumberForCode(engine::Device::getHostLanguageCode()); }

std::string LanguageManager::getLanguageFileName() { return getCurrentLanguage() == kJapanese ? "ja.json" : "en.json"; }

void LanguageManager::load() {
    std::string fileName = getLanguageFileName();
    std::string text = engine::FileUtils::getInstance().getStringFromFile(fileName);
    // Emptied before any early return, so a failed reload leaves no old texts behind.
    SetObject();
    loaded_ = false;
    if (text.empty()) {
        engine::logError("language file " + fileName + " is missing or empty; every text reads as empty");
        return;
    }
    rapidjson::Document parsed;
    std::string reason;
    if (!engine::parseJsonDocument(text, parsed, reason) || !parsed.IsObject()) {
        if (reason.empty()) reason = "the top level is not an object";
        engine::logError("language file " + fileName + " is not valid (" + reason + "); every text reads as empty");
        return;
    }
    // Parsing into a separate document keeps a half-read tree out of this one; Swap takes over the
    // values together with the allocator that owns them.
    Swap(parsed);
    loaded_ = true;
}

std::string LanguageManager::getStringForKey(std::string_view key) const {
    if (!IsObject()) return {};
    // File order, first match: RapidJSON keeps duplicate names, and the
    // first occurrence is the one that counts.
    for (auto member = MemberBegin(); member != MemberEnd(); ++member) {
        const auto& name = member->name;
        // Lengths are compared first, so memcmp stays inside both texts and `key` needs no
        // terminating zero.
        if (name.GetStringLength() != key.size() || std::memcmp(name.GetString(), key.data(), key.size()) != 0) {
            continue;
        }
        // The first match decides even when it is unusable; a later duplicate holding text is not
        // tried.
        if (!member->value.IsString()) {
            engine::logError("language key " + std::string(key) + " holds no text");
            return {};
        }
        return {member->value.GetString(), member->value.GetStringLength()};
    }
    // A file that failed to load was reported once already.
    if (loaded_) engine::logWarning("language key " + std::string(key) + " is missing");
    return {};
}

std::string LanguageManager::getString(std::string_view key) { return getInstance().getStringForKey(key); }
