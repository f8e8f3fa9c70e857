#pragma once
// Puts many files and folders on disk together: their fsyncs all run at once,
// on a few threads, so the disk writes them side by side and the file system
// commits its journal for all of them in one go instead of once per file.
// Internal to the network module.

#include <string>
#include <vector>

namespace engine {

struct SyncTarget {
    std::string path;
    bool folder = false;
};

/// Adds `root` and every file and folder below it (links left out) to `targets`; false when
/// the tree cannot be read.
bool addTree(const std::string& root, std::vector<SyncTarget>& targets);

/// Flushes every target to disk and returns once all are there. False when one cannot be
/// opened or flushed; errno then says why.
bool syncTogether(const std::vector<SyncTarget>& targets);

} // namespace engine
