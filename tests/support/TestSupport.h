#pragma once
// Helpers every test folder shares: a temporary folder that is removed at
// the end of the test, a log capture, and the paths of the repository.

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"

namespace testing_support {

/// A fresh folder under the system's temporary directory, removed on destruction.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    /// Ends with '/'.
    const std::string& path() const { return path_; }
    /// Writes `content` to `relativePath` inside the folder, creating folders; returns the full path.
    std::string write(std::string_view relativePath, std::string_view content) const;

private:
    std::string path_;
};

/// Collects log lines while alive and restores the previous sink afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;

private:
    std::vector<std::string> lines_;
    engine::LogSink previous_;
};

/// Root of the source tree (content, fixtures).
std::string sourcePath(std::string_view relativePath);

/// Runs the program `arguments[0]` with the rest as its arguments and waits for it; its exit status, or -1
/// when it could not start or ended by a signal.
int runProgram(std::vector<std::string> arguments);

} // namespace testing_support
