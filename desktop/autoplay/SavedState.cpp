/*
 * Condenses the game's stored keys into one hash, so two reads can be compared without keeping the
 * values. read feeds the keys and their texts in the order of kGameKeys, so reordering that list
 * changes the hash of an unchanged store.
 */
#include "desktop/autoplay/SavedState.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "engine/platform/KeyValueStore.h"
#include "game/state/StateConfig.h"

namespace autoplay {
namespace {

namespace cfg = state_config;

// Every key the game writes (the ad counters and server account are not on the desktop yet).
constexpr std::array<std::string_view, 9> kGameKeys{
    cfg::kSaveDataKey,   cfg::kLaunchTimeKey, cfg::kBackgroundTimeKey,
    cfg::kItemCountKey,  cfg::kTutorialKey,   cfg::kSoundConfigKey,
    cfg::kPushConfigKey, cfg::kPlayerNameKey, cfg::kNeedShowVideoRewardedKey,
};

class Fnv1a {
public:
    void add(std::string_view bytes) {
        for (const char byte : bytes) {
            // Where char is signed, a byte above 127 would otherwise be sign-extended and flip the
            // high bits too.
            value_ ^= static_cast<unsigned char>(byte);
            value_ *= 0x100000001b3ULL;
        }
        // A separator, so "ab"+"c" and "a"+"bc" differ.
        value_ ^= 0xff;
        value_ *= 0x100000001b3ULL;
    }
    std::string hex() const {
        // Sixteen digits and the terminating null; the padding keeps leading zeros, so the length
        // never varies.
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
        return text;
    }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

/// A database moved aside as unreadable, beside the store; empty when there is none.
std::string movedAsideDatabase(const std::string& databasePath) {
    const std::filesystem::path store(databasePath);
    std::error_code error;
    const std::string prefix = store.filename().string() + ".unreadable-";
    // Given the error code, a folder that cannot be opened yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(store.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        // Searching back from position 0 matches only at the start. Directory order is
        // unspecified, so among several matches any one may be returned.
        if (name.rfind(prefix, 0) == 0) return name;
    }
    return {};
}

} // namespace

SavedState SavedState::read() {
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    SavedState state;
    Fnv1a hash;
    for (const std::string_view key : kGameKeys) {
        hash.add(key);
        const auto stored = store.getStoredText(key);
        // The leading letter keeps the string 5 ("s5") apart from the number 5 ("n5"), and an
        // empty string ("s") apart from an absent key ("-").
        hash.add(stored ? (stored->isString ? "s" : "n") + stored->text : std::string("-"));
    }
    state.hash = hash.hex();
    state.savedAt = store.getIntegerForKey(cfg::kBackgroundTimeKey);
    // The backup key wins: a moved database is looked for only without it, so damage names one
    // finding at most.
    if (store.hasKey(cfg::kSaveDataBackupLatestKey)) {
        state.damage =
            "the game kept an unreadable SaveData as " + store.getStringForKey(cfg::kSaveDataBackupLatestKey);
    } else if (const std::string aside = movedAsideDatabase(store.getDatabasePath()); !aside.empty()) {
        state.damage = "the store was unreadable and moved aside as " + aside;
    }
    return state;
}

} // namespace autoplay
