#pragma once
// The content the tables already name but nobody has written yet: one content
// name per line ("#" starts a comment). The shipped-content check accepts
// exactly these missing files; an entry whose file exists (or is no longer
// named) is itself reported, so the list only ever shrinks to what is true.

#include <filesystem>
#include <map>
#include <string>

#include "tools/content-check/ContentIssues.h"

namespace content_check {

class KnownMissing {
public:
    /// Reads the list (`shown` is how messages name it); a missing list file is an error reported in `report`.
    static KnownMissing read(const std::filesystem::path& file, std::string shown, Report& report);

    /// `report` without the issues of listed missing files, plus one issue per stale entry.
    Report filter(const Report& report, int& accepted) const;

private:
    std::string shown_;
    std::map<std::string, int> entries_; // content name -> line
};

} // namespace content_check
