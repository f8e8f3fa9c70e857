/*
 * Runs the content checker on a new package version, with the installed content as its base, and
 * condenses the report into one line. An empty line means acceptance.
 */
#include "game/download/PackageContentCheck.h"

#include "engine/platform/FileUtils.h"
#include "tools/content-check/PackageCheck.h"

namespace package_content_check {
namespace {

/// Problems named in the refusal; the rest are counted.
constexpr std::size_t kProblemsNamed = 3;

} // namespace

std::string refusal(const std::string& versionFolder) {
    const content_check::Report report =
        content_check::checkPackageVersion(versionFolder, engine::FileUtils::getInstance().getResourceRoot());
    const auto& issues = report.issues();
    if (issues.empty()) return {};
    std::string text =
        std::to_string(issues.size()) + (issues.size() == 1 ? " problem" : " problems") + " with the content rules: ";
    // Five issues give "5 problems with the content rules: " and the first three joined by "; ",
    // then "; ...". Three or fewer are all named.
    for (std::size_t index = 0; index < issues.size() && index < kProblemsNamed; ++index)
        text += (index > 0 ? "; " : "") + content_check::format(issues[index]);
    if (issues.size() > kProblemsNamed) text += "; ...";
    return text;
}

engine::AssetDownloaderSettings downloaderSettings() {
    engine::AssetDownloaderSettings settings;
    // The downloader gets the function itself, so refusal() must keep this signature.
    settings.checkVersion = refusal;
    return settings;
}

} // namespace package_content_check
