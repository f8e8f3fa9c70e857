#include "tests/support/TestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace testing_support {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "pomeline-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern + "/";
}

TemporaryFolder::~TemporaryFolder() {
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
    previous_ = engine::setLogSink([this](engine::LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { engine::setLogSink(std::move(previous_)); }

bool LogCapture::contains(std::string_view fragment) const {
    for (const std::string& line : lines_) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

std::string sourcePath(std::string_view relativePath) { return std::string(POMELINE_SOURCE_DIR "/") + std::string(relativePath); }

} // namespace testing_support
