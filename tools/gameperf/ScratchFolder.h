#pragma once
// A fresh folder under the system's temporary folder, removed with the object:
// each run plays from a fresh install.

#include <string>

namespace gameperf {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// Empty when no folder could be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace gameperf
