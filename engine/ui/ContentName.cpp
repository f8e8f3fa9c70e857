/*
 * Swaps the extension for ".json", or appends it when the last dot belongs to a folder: "a.b/main"
 * becomes "a.b/main.json", not "a.json".
 */
#include "engine/ui/ContentName.h"

namespace engine {

std::string jsonFileForContentName(std::string_view name) {
    constexpr std::string_view kJson = ".json";
    if (name.ends_with(kJson)) return std::string(name);
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    std::string file(hasExtension ? name.substr(0, dot) : name);
    file += kJson;
    return file;
}

} // namespace engine
