/*
 * Reads the operating system's files in binary mode and reports failure through the return value,
 * so an empty file yields an empty string while an unopenable one yields nothing.
 */
#include "engine/platform/FileSource.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

bool FileSystemSource::isFile(const std::string& path) const {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::optional<std::string> FileSystemSource::read(const std::string& path) const {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return std::nullopt;
    std::ostringstream content;
    content << stream.rdbuf();
    if (stream.bad()) return std::nullopt;
    return std::move(content).str();
}

} // namespace engine
