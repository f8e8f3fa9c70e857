/*
 * Keeps at most one English package folder registered with the file utilities and remembers it in
 * a function-local string, so that the next call can take out exactly what the last one added.
 */
#include "game/download/PackageSearchPaths.h"

#include <filesystem>
#include <system_error>

#include "engine/platform/FileUtils.h"
#include "game/app/AppConfig.h"

namespace package_search_paths {
namespace {

std::string& languageFolder() {
    static std::string folder;
    return folder;
}

} // namespace

void useLanguageFolder(const std::string& packageFolder, bool japanese) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    std::string& current = languageFolder();
    if (!current.empty()) files.removeSearchPath(current);
    // Cleared ahead of the early returns, so the getter reports empty when nothing was added.
    current.clear();
    if (japanese || packageFolder.empty()) return;
    std::string english = packageFolder + std::string(app_config::kEnglishResourcePath) + "/";
    std::error_code error;
    // A package without English files would only cost every lookup one more miss.
    if (!std::filesystem::is_directory(english, error)) return;
    files.addSearchPath(english, true);
    current = std::move(english);
}

const std::string& getLanguageFolder() { return languageFolder(); }

} // namespace package_search_paths
