#pragma once
// The list files beside the checker (code_files.txt, runtime_keys.txt): one
// entry per line, "#" starts a comment, blank lines are skipped.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace content_check {

/// The entries of a list's text, each with its line number.
std::vector<std::pair<std::string, int>> parseList(std::string_view text);

} // namespace content_check
