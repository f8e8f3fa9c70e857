// One package update as the game runs it at start-up, in a process of its
// own, so a test can kill it at any moment and look at what it leaves.
// Usage: package-update-process APPLICATION_FOLDER STORAGE_FOLDER
// Exits 0 when the update ends with UpdateFinished or AlreadyUpToDate.

#include <optional>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/network/AssetDownloader.h"
#include "tests/network/NetworkTestSupport.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(argv[1]);
    files.setSearchPaths({""});
    engine::RefPtr<engine::AssetDownloader> downloader(
        engine::AssetDownloader::create("manifests/package.manifest", argv[2]));
    std::optional<engine::AssetDownloadEventCode> ending;
    downloader->addEventListener([&ending](const engine::AssetDownloadEvent& event) {
        using Code = engine::AssetDownloadEventCode;
        if (event.code != Code::Progress && event.code != Code::NewVersionFound && event.code != Code::AssetUpdated)
            ending = event.code;
    });
    downloader->update();
    network_testing::stepFramesUntil([&ending] { return ending.has_value(); });
    return ending == engine::AssetDownloadEventCode::UpdateFinished ||
                   ending == engine::AssetDownloadEventCode::AlreadyUpToDate
               ? 0
               : 1;
}
