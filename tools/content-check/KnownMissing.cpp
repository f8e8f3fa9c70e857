/*
 * Reads a list of content names with the line each stands on, then splits a finished report by it.
 * Issues about a listed missing file are counted and dropped, and the others are copied to a new
 * report. Entries that matched no issue become issues themselves, so filter belongs after the
 * checks that fill the report.
 */
#include "tools/content-check/KnownMissing.h"

#include <fstream>
#include <set>

#include "tools/content-check/ScriptFields.h"

namespace content_check {

KnownMissing KnownMissing::read(const std::filesystem::path& file, std::string shown, Report& report) {
    KnownMissing list;
    list.shown_ = std::move(shown);
    std::ifstream in(file);
    if (!in) {
        report.add(list.shown_, 0, "known-missing", "the list cannot be read");
        return list;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The comment goes first, so "a.png # x" leaves "a.png ", whose trailing blank is trimmed
        // below.
        line = stripCr(line.substr(0, line.find('#')));
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        list.entries_.emplace(line.substr(first, line.find_last_not_of(" \t") - first + 1), number);
    }
    return list;
}

Report KnownMissing::filter(const Report& report, int& accepted) const {
    Report kept;
    std::set<std::string> matched;
    accepted = 0;
    for (const Issue& issue : report.issues()) {
        // Issues that name no missing file can never be accepted.
        if (!issue.missing.empty() && entries_.count(issue.missing)) {
            matched.insert(issue.missing);
            ++accepted;
            continue;
        }
        kept.add(issue.file, issue.line, issue.rule, issue.message);
    }
    for (const auto& [name, line] : entries_) {
        if (!matched.count(name))
            kept.add(shown_, line, "known-missing",
                     "\"" + name + "\" is no longer missing (or no longer named); delete the line");
    }
    return kept;
}

} // namespace content_check
