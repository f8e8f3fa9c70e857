#pragma once
// Reading the content's JSON files (comments and trailing commas allowed, as
// the layout loader reads them) and finding where a text stands in them.

#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace content_check {

inline constexpr unsigned kJsonFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag;

/// Parses `text`; on failure returns false and sets `error` to "line N: reason".
inline bool parseJson(const std::string& text, rapidjson::Document& document, std::string& error, int& errorLine) {
    document.Parse<kJsonFlags>(text.c_str(), text.size());
    if (!document.HasParseError()) return true;
    const std::size_t offset = document.GetErrorOffset();
    errorLine = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        errorLine += text[i] == '\n';
    error = std::string("not valid JSON: ") + rapidjson::GetParseError_En(document.GetParseError());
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
