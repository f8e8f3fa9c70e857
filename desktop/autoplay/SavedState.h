#pragma once
// What the store holds of the game between runs, summed up for the autoplay
// report and the kill test: a hash of every stored key of the game, the
// moment of the last save, and whether the store shows damage (a "SaveData"
// the game could not read is kept under a backup key; a database that was
// not one is moved aside beside it).

#include <cstdint>
#include <string>

namespace autoplay {

struct SavedState {
    /// FNV-1a (64 bits) of the game's keys and their stored texts, in hex.
    std::string hash;
    /// "BackgroundTime": the clock moment the state was last saved (0 before any save).
    std::int32_t savedAt = 0;
    /// Empty when the store is intact; else what was found.
    std::string damage;

    /// Reads the store in the writable path.
    static SavedState read();
};

} // namespace autoplay
