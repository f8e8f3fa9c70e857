#pragma once
// Reading the content's JSON files (comments and trailing commas allowed, as
// the layout loader reads them) and finding where a text stands in them.

#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "engine/json/JsonText.h"

namespace content_check {

inline constexpr unsigned kJsonFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag;

/// Parses `text` (without recursion, nesting limited as the game limits it);
/// on failure returns false and sets `error` to the reason, `errorLine` to its line.
inline bool parseJson(const std::string& text, rapidjson::Document& document, std::string& error, int& errorLine) {
    std::size_t offset = 0;
    if (engine::parseJsonDocument<kJsonFlags>(text, document, error, &offset)) return true;
    errorLine = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        errorLine += text[i] == '\n';
    error = "not valid JSON: " + error;
    return false;
}

/// The line of the first occurrence of "value" (quoted) in `text`; 0 when it does not occur.
inline int lineOfQuoted(const std::string& text, std::string_view value, std::size_t from = 0) {
    const std::size_t at = text.find("\"" + std::string(value) + "\"", from);
    if (at == std::string::npos) return 0;
    int line = 1;
    for (std::size_t i = 0; i < at; ++i)
        line += text[i] == '\n';
    return line;
}

} // namespace content_check
