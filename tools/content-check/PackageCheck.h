#pragma once
// The rules a downloaded version of the resource package must keep before
// the game uses it: every rule of the shipped content (tables, scripts and
// the ways through them, layouts and the contracts the code relies on, the
// files the code loads, both language files alike), checked on the version
// laid over the installed content as the game's search paths lay it. Reads
// files through the engine's FileUtils and layout loader for the layouts, so
// it runs on the main thread.

#include <filesystem>

#include "tools/content-check/ContentIssues.h"

namespace content_check {

/// Every issue of `versionFolder` over `installedContent` (the folder holding
/// res/ and res_en/), named "package/..." and "content/..."; empty when it keeps every rule.
Report checkPackageVersion(const std::filesystem::path& versionFolder, const std::filesystem::path& installedContent);

} // namespace content_check
