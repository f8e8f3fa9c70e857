#pragma once
// Brings the downloadable resource package up to date from its manifest
// (format in AssetManifest.md). The work runs on a worker thread; its events
// are dispatched on the main thread through the engine's EventDispatcher.
//
// Order of events after update():
//   Progress(VersionFileId)*            while the version file arrives
//   AlreadyUpToDate                     end: the remote version is not newer
//   | NewVersionFound                   then
//     Progress(ManifestFileId)*         while the remote manifest arrives
//     (Progress(asset) | AssetUpdated(asset))*   one AssetUpdated per file fetched
//     UpdateFinished                    end: package committed
//     | UpdateFailed                    end: some files failed; getFailedAssets(),
//                                       downloadFailedAssets() fetches only those
//   or, ending at any point:
//     ManifestDownloadFailed | ManifestParseFailed | UpdatingError | DecompressError
// NoLocalManifest ends an update() whose local manifest was not loaded.
// Exactly one ending event follows every update() and downloadFailedAssets().
// Progress events are coalesced: per frame at most one for the version file,
// one for the manifest and one for the package, each with the latest figures.
// A file that fails to download is not an UpdatingError; that event means the
// update could not go on (a full disk, a storage folder that cannot be written).
//
// Safety: files arrive in folders beside the storage folder (partial ones in
// storagePath + ".parts", finished ones in storagePath + ".staging"). Every
// file's size and md5 are checked; a partial file resumes only when the server
// answers 206 with the requested range and restarts otherwise; zip entries
// that are absolute, climb with "..", are links, or unpack to too much refuse
// the archive (DecompressError). The staged files then move into the storage
// folder and the new local manifest is written last, by rename, so an
// interrupted update leaves the previous package and manifest in place and the
// next start resumes from the staging folder.
// After UpdateFinished (and AlreadyUpToDate with a stored package) the
// storage folder is first in FileUtils' search paths.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/network/AssetManifest.h"
#include "engine/platform/network/TransferTimeouts.h"
#include "engine/scene/EventDispatcher.h"

namespace engine {

class AssetDownloader;

enum class AssetDownloadEventCode {
    NoLocalManifest,
    ManifestDownloadFailed,
    ManifestParseFailed,
    NewVersionFound,
    AlreadyUpToDate,
    Progress,
    AssetUpdated,
    UpdateFinished,
    UpdateFailed,
    UpdatingError,
    DecompressError,
};

struct AssetDownloadEvent {
    AssetDownloadEventCode code;
    /// The asset concerned (for package progress, the file arriving), VersionFileId
    /// or ManifestFileId; empty when none.
    std::string assetId;
    /// Progress: 0 to 100 of the current file (version, manifest) or of all package bytes.
    float percent = 0;
    /// A one-line description of an error; the new version for NewVersionFound.
    std::string message;
    AssetDownloader* downloader = nullptr;
};

using AssetDownloadListener = std::function<void(const AssetDownloadEvent& event)>;

struct AssetDownloaderSettings {
    /// No overall limit per file: large files on slow links are fine while bytes keep coming.
    TransferTimeouts timeouts{
        .connectSeconds = 10, .lowSpeedBytesPerSecond = 1, .lowSpeedSeconds = 20, .overallSeconds = 0};
    /// Largest version or manifest file accepted, in bytes.
    std::size_t maxManifestBytes = 4 * 1024 * 1024;
    /// Most bytes one zip asset may unpack to; a larger archive is a DecompressError.
    std::uint64_t maxUnpackedBytesPerZip = 512ull * 1024 * 1024;
};

class AssetDownloader : public Ref {
public:
    /// The ids of Progress events for the version file and the manifest file.
    static constexpr std::string_view VersionFileId = "@version";
    static constexpr std::string_view ManifestFileId = "@manifest";

    /// Autoreleased. `localManifestPath` is found through FileUtils (the
    /// bundled one) and under `storagePath` (a stored one); the newer wins.
    static AssetDownloader* create(std::string localManifestPath, std::string storagePath,
                                   AssetDownloaderSettings settings = {});

    bool isLocalManifestLoaded() const { return localManifest_.has_value(); }
    /// The manifest of the package in use; null when none was loaded.
    const AssetManifest* getLocalManifest() const { return localManifest_ ? &*localManifest_ : nullptr; }

    /// Fetches from `packageUrl` (ending with '/') instead of the manifest's URLs.
    void setPackageUrl(std::string packageUrl) { packageUrlOverride_ = std::move(packageUrl); }

    /// Adds a listener for this downloader's events, removable by id or by owner.
    ListenerId addEventListener(AssetDownloadListener listener, const void* owner = nullptr);
    /// The custom event name this downloader dispatches under.
    const std::string& getEventName() const { return eventName_; }

    /// Starts checking for and applying a new version. Ignored (logged) while busy.
    void update();
    /// Finishes the last update without fetching its manifests again: only the
    /// files not yet staged (those that failed) are fetched. A whole update
    /// when there is no unfinished one.
    void downloadFailedAssets();
    /// Ids of the files that failed in the last update.
    const std::vector<std::string>& getFailedAssets() const { return failedAssets_; }
    bool isBusy() const { return busy_; }

    /// Where downloaded files end up (ends with '/').
    const std::string& getStoragePath() const { return storagePath_; }

private:
    struct Job;
    enum class JobKind { FullUpdate, RetryFailed };

    AssetDownloader(std::string localManifestPath, std::string storagePath, AssetDownloaderSettings settings);
    ~AssetDownloader() override;
    void loadLocalManifest();
    void startJob(JobKind kind);
    void dispatch(AssetDownloadEvent event);
    void finishJob(const std::shared_ptr<Job>& job, AssetDownloadEvent ending);

    std::string localManifestPath_;
    std::string storagePath_;
    AssetDownloaderSettings settings_;
    std::string eventName_;
    std::optional<AssetManifest> localManifest_;
    bool usingStoredManifest_ = false;
    std::string packageUrlOverride_;
    std::vector<std::string> failedAssets_;
    // The last run that did not commit, kept for downloadFailedAssets().
    std::shared_ptr<Job> lastJob_;
    bool busy_ = false;
    std::unique_ptr<std::thread> thread_;
};

} // namespace engine
