/*
 * Collects issues in the order they are found and turns each into one line of text, which also
 * serves to recognise repeats.
 */
#include "tools/content-check/ContentIssues.h"

#include <set>
#include <tuple>

namespace content_check {

std::string format(const Issue& issue) {
    std::string text = issue.file;
    if (issue.line > 0) text += ":" + std::to_string(issue.line);
    return text + ": " + issue.rule + ": " + issue.message;
}

void Report::add(std::string file, int line, std::string_view rule, std::string message) {
    issues_.push_back({std::move(file), line, std::string(rule), std::move(message), {}});
}

void Report::missing(std::string file, int line, std::string_view rule, const std::string& name,
                     std::string_view what) {
    issues_.push_back(
        {std::move(file), line, std::string(rule), std::string(what) + " \"" + name + "\" does not exist", name});
}

void Report::removeDuplicates() {
    std::set<std::string> seen;
    std::vector<Issue> kept;
    for (Issue& issue : issues_) {
        // Two issues are equal when their formatted text is. The first one stays, in its original
        // place.
        if (seen.insert(format(issue)).second) kept.push_back(std::move(issue));
    }
    issues_ = std::move(kept);
}

} // namespace content_check
