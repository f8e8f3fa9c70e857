/*
 * Gives tests scratch folders, captured log lines, source paths and a way to run other programs.
 * The folder and the log capture tie their cleanup to their lifetime.
 */
#include "tests/support/TestSupport.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace testing_support {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "pomeline-test-XXXXXX").string();
    // mkdtemp replaces the X's in place with a unique ending, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern + "/";
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code remove_all reports a failure instead of throwing out of the destructor.
    std::error_code error;
    fs::remove_all(path_, error);
}

std::string TemporaryFolder::write(std::string_view relativePath, std::string_view content) const {
    const fs::path full = fs::path(path_) / relativePath;
    fs::create_directories(full.parent_path());
    std::ofstream stream(full, std::ios::binary);
    stream.write(content.data(), static_cast<std::streamsize>(content.size()));
    return full.string();
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so it must be replaced before the object goes.
    previous_ = engine::setLogSink([this](engine::LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { engine::setLogSink(std::move(previous_)); }

bool LogCapture::contains(std::string_view fragment) const {
    for (const std::string& line : lines_) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

std::string sourcePath(std::string_view relativePath) {
    return std::string(POMELINE_SOURCE_DIR "/") + std::string(relativePath);
}

// Takes its arguments by value because argv needs writable pointers into the strings, which must
// stay put until the spawn. The program is not searched for in PATH, so the first argument has to
// be a path.
int runProgram(std::vector<std::string> arguments) {
    if (arguments.empty()) return -1;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testing_support
