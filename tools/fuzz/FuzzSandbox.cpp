/*
 * Gives a fuzzing process its own resource and writable folders, a silent log and a fixed clock.
 * The first get() sets all of this up, and later calls share it, staging inputs as resource files
 * and removing them again.
 */
#include "tools/fuzz/FuzzSandbox.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace fuzz {

namespace {

// The process id keeps parallel fuzzers apart, and repeated calls in one process give the same
// path.
std::filesystem::path memoryFolder() {
    // /dev/shm keeps the write of every input off the disk; fall back to the temp folder.
    std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    return base / ("pomeline-fuzz-" + std::to_string(getpid()));
}

} // namespace

FuzzSandbox& FuzzSandbox::get() {
    static FuzzSandbox sandbox;
    return sandbox;
}

FuzzSandbox::FuzzSandbox() {
    const auto folder = memoryFolder();
    // A crash skips the exit handler, so a folder from an earlier process with the same id may
    // remain.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "resources");
    std::filesystem::create_directories(folder / "writable");
    folder_ = folder.string();
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    auto& files = engine::FileUtils::getInstance();
    files.setSearchPaths({(folder / "resources").string() + "/", std::string(POMELINE_SOURCE_DIR) + "/content/res/"});
    files.setWritablePath((folder / "writable").string() + "/");
    engine::Clock::setFixedTime(1'700'000'000);
    // std::atexit takes a plain function, so the lambda captures nothing and works the path out
    // again.
    std::atexit([] { std::filesystem::remove_all(memoryFolder()); });
}

void FuzzSandbox::writeResource(std::string_view name, std::string_view content) const {
    const auto path = std::filesystem::path(folder_) / "resources" / name;
    // The name may hold subfolders, which must exist before the stream can open the file.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

void FuzzSandbox::removeResource(std::string_view name) const {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(folder_) / "resources" / name, ignored);
}

} // namespace fuzz
