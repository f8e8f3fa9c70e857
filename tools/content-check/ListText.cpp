/*
 * Turns a list's text into entries paired with their 1-based line numbers, counting skipped lines
 * too.
 */
#include "tools/content-check/ListText.h"

#include <sstream>

#include "tools/content-check/ScriptFields.h"

namespace content_check {

std::vector<std::pair<std::string, int>> parseList(std::string_view text) {
    std::vector<std::pair<std::string, int>> entries;
    std::istringstream in{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a "#", find gives npos and the whole line stays. "a.png  # note" ends as
        // "a.png".
        line = stripCr(line.substr(0, line.find('#')));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty()) entries.emplace_back(line, number);
    }
    return entries;
}

} // namespace content_check
