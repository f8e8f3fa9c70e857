#pragma once
// What the content checker found: one issue per broken rule, each naming the
// file and line where the broken reference or record stands.

#include <string>
#include <string_view>
#include <vector>

namespace content_check {

struct Issue {
    std::string file; // as shown to the author, e.g. "content/res/data/flow.csv"
    int line = 0;     // 1-based; 0 when the issue is about the whole file
    std::string rule; // short rule name, e.g. "script-jump"
    std::string message;
    std::string missing; // content name of the file that does not exist, when that is the issue
};

/// "file:line: rule: message" (the line left out when it is 0).
std::string format(const Issue& issue);

class Report {
public:
    void add(std::string file, int line, std::string_view rule, std::string message);
    /// A file the content names that does not exist; `name` is its content name.
    void missing(std::string file, int line, std::string_view rule, const std::string& name, std::string_view what);

    const std::vector<Issue>& issues() const { return issues_; }
    /// Drops repeats (the same shared file checked for both languages).
    void removeDuplicates();

private:
    std::vector<Issue> issues_;
};

} // namespace content_check
