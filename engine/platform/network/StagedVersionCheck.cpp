// The caller's check of an assembled version, run on the main thread while
// the worker waits: the check may read files through the engine's shared
// services (FileUtils, the layout loader), which only the main thread uses.

#include <chrono>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/network/PackageUpdateJob.h"

namespace engine {

std::optional<AssetDownloadEvent> PackageUpdateJob::checkStagedVersion() {
    const auto& check = input_.settings.checkVersion;
    if (!check) return std::nullopt;
    auto verdict = std::make_shared<std::promise<std::string>>();
    std::future<std::string> answer = verdict->get_future();
    MainThreadQueue::getInstance().post([check, folder = input_.stagingPath, verdict] {
        try {
            verdict->set_value(check(folder));
        } catch (const std::exception& error) {
            verdict->set_value(std::string("the check failed: ") + error.what());
        }
    });
    // The answer comes with the next frame; a cancel (the scene going away) stops waiting for it.
    while (answer.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (runner_.isCancelled()) return cancelled();
    const std::string refusal = answer.get();
    if (refusal.empty()) return std::nullopt;
    // Like a file whose md5 is wrong: what was downloaded for the version is fetched again on a retry.
    failed_.clear();
    for (const auto& [path, source] : sources_) {
        if (source != Source::Download) continue;
        std::error_code ignored;
        std::filesystem::remove(input_.partsPath + input_.remoteManifest->getAssets().at(path).md5, ignored);
        failed_.push_back(path);
    }
    const std::string message = "version " + input_.remoteManifest->getVersion() + " refused: " + refusal;
    logError("package update: " + message);
    return AssetDownloadEvent{.code = AssetDownloadEventCode::UpdateFailed,
                              .assetId = {},
                              .percent = 0,
                              .message = message,
                              .downloader = {}};
}

} // namespace engine
