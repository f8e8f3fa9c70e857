/*
 * Gathers the shipped contracts, keys and code files into one CheckOptions and runs checkContent
 * with the version laid over the installed content.
 */
#include "tools/content-check/PackageCheck.h"

#include "tools/content-check/ContentChecker.h"
#include "tools/content-check/ListText.h"
#include "tools/content-check/ShippedRules.h"

namespace content_check {

Report checkPackageVersion(const std::filesystem::path& versionFolder, const std::filesystem::path& installedContent) {
    CheckOptions options;
    options.content = installedContent;
    options.package = versionFolder;
    options.contracts = shippedContracts();
    // No code folders are set, so the needed language keys come from this list.
    for (const auto& [key, line] : parseList(shippedRuntimeKeys()))
        options.runtimeKeys.push_back(key);
    options.codeFilesShown = "tools/content-check/code_files.txt";
    options.codeFiles = parseList(shippedCodeFiles());
    return checkContent(options);
}

} // namespace content_check
