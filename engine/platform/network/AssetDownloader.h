#pragma once
// Brings the downloadable resource package up to date from its manifest
// (format in AssetManifest.md). The work runs on a worker thread; its events
// are dispatched on the main thread through the engine's EventDispatcher.
//
// Order of events after update():
//   Progress(VersionFileId)*            while the version file arrives
//   AlreadyUpToDate                     end: the remote version is not newer,
//                                       and the stored version in use is whole
//   | NewVersionFound                   then
//     Progress(ManifestFileId)*         while the remote manifest arrives
//   | (nothing)                         the version in use lacks files listed in
//                                       its manifest (a stat each: missing, or of
//                                       another size): they are fetched and the
//                                       same version is assembled again
//     (Progress(asset) | AssetUpdated(asset))*   one AssetUpdated per file fetched
//     UpdateFinished                    end: the new version is in use
//     | UpdateFailed                    end: some files failed (a refused reply,
//                                       a broken connection, no progress within
//                                       the limit); getFailedAssets(),
//                                       downloadFailedAssets() fetches only those
//   or, ending at any point:
//     ManifestDownloadFailed | ManifestParseFailed | UpdatingError | DecompressError
//     | Cancelled                       cancel() was called
// NoLocalManifest ends an update() whose local manifest was not loaded.
// Exactly one ending event follows every update() and downloadFailedAssets(),
// on a later frame; nothing follows it.
// Progress events are coalesced: per frame at most one for the version file,
// one for the manifest and one for the package, each with the latest figures.
// A file that fails to download is not an UpdatingError; that event means the
// update could not go on (a full disk, a storage folder that cannot be written).
//
// Every transfer ends: within `timeouts.connect` for the connection, and once
// connected it must bring `timeouts.progressBytes` within every
// `timeouts.noProgress` (20 s for 4 KiB by default), however slowly a server
// trickles; the body of an error reply is read up to `maxErrorBodyBytes`.
// A scene that goes away while an update runs calls cancel(): the transfer in
// flight stops at once and Cancelled ends the update.
//
// Safety: every version lives complete in a folder of its own under the
// storage path, and the pointer file "current" there names the one in use.
// Files arrive in storagePath + ".parts" (named by md5; partial ones resume
// only when the server answers 206 with the requested range and restart
// otherwise), and every file's size and md5 are checked. When all are there,
// the new version is assembled in storagePath + ".staging" (downloaded files,
// files kept from the version in use, zips extracted, its manifest), renamed
// into the storage folder whole, and the pointer is switched by an atomic
// rename. An update that fails or is interrupted at any point leaves the
// version in use untouched and the staging folder empty; the next start
// resumes from the downloaded parts. A new version holds only its own files,
// so files it drops are gone and a path may turn from file to folder or back.
// Versions no longer in use are removed when the next update starts.
// Zip entries that are absolute, climb with "..", are links or devices, would
// take the place of another asset, unpack past their declared size or to too
// much refuse the archive (DecompressError), and so do archives that together
// declare more than a version may unpack to; archives that would leave too
// little free space on the disk are an UpdatingError. Both are decided from
// what the archives declare, before anything is unpacked.
// A new version may be held to rules of the caller's before it is switched to
// (AssetDownloaderSettings::checkVersion).
// After UpdateFinished (and AlreadyUpToDate with a stored package) the folder
// of the version in use is first in FileUtils' search paths.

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
    Cancelled,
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
    /// No overall limit per file: large files on slow links are fine while they keep coming.
    TransferTimeouts timeouts{.connect = std::chrono::seconds(10),
                              .noProgress = std::chrono::seconds(20),
                              .progressBytes = 4096,
                              .overall = std::chrono::milliseconds(0)};
    /// Largest version or manifest file accepted, in bytes.
    std::size_t maxManifestBytes = 4 * 1024 * 1024;
    /// Most bytes read of the body of an error reply (a 404 page).
    std::size_t maxErrorBodyBytes = 64 * 1024;
    /// Most bytes one zip asset may unpack to; a larger archive is a DecompressError.
    std::uint64_t maxUnpackedBytesPerZip = 512ull * 1024 * 1024;
    /// Most bytes the zip assets of one version may unpack to together; more is a DecompressError.
    std::uint64_t maxUnpackedBytesPerVersion = 1024ull * 1024 * 1024;
    /// Bytes that must stay free on the storage's disk once the zips are unpacked (the saves
    /// need room too); less is an UpdatingError before anything is unpacked.
    std::uint64_t keepFreeBytes = 64ull * 1024 * 1024;
    /// Runs on the main thread once a new version is assembled, before it is switched to, with
    /// the folder that holds it (ends with '/'): why the version must not be used, or empty.
    /// A refused version is not installed and the version in use stays: UpdateFailed, as for
    /// files whose md5 is wrong, with every file downloaded for it fetched again by
    /// downloadFailedAssets(). None: every version whose files check out is used.
    std::function<std::string(const std::string& versionFolder)> checkVersion;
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

    /// Fetches the remote manifest and version file from `packageUrl` (ending with '/') instead of
    /// the local manifest's URLs; the assets still come from the package URL the remote manifest names.
    void setPackageUrl(std::string packageUrl) { packageUrlOverride_ = std::move(packageUrl); }

    /// Adds a listener for this downloader's events, removable by id or by owner.
    ListenerId addEventListener(AssetDownloadListener listener, const void* owner = nullptr);
    /// The custom event name this downloader dispatches under.
    const std::string& getEventName() const { return eventName_; }

    /// Starts checking for and applying a new version. Ignored (logged) while busy.
    void update();
    /// Stops the running update as soon as possible: a transfer in flight at
    /// once. It ends with Cancelled (UpdateFinished when the new version was
    /// already being installed). What was downloaded is kept for the next
    /// update. Nothing when idle. The scene that owns the downloader calls it
    /// when it goes away.
    void cancel();
    /// Finishes the last update without fetching its manifests again: only the
    /// files not yet staged (those that failed) are fetched. A whole update
    /// when there is no unfinished one.
    void downloadFailedAssets();
    /// Ids of the files that failed in the last update.
    const std::vector<std::string>& getFailedAssets() const { return failedAssets_; }
    bool isBusy() const { return busy_; }

    /// The folder that holds the stored versions (ends with '/').
    const std::string& getStoragePath() const { return storagePath_; }
    /// The folder of the stored version in use (ends with '/'); empty when the
    /// package in use is the one shipped with the application.
    const std::string& getPackagePath() const { return packagePath_; }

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
    std::optional<AssetManifest> bundledManifest_;
    std::optional<AssetManifest> storedManifest_;
    bool usingStoredManifest_ = false;
    std::string packagePath_;
    std::string packageUrlOverride_;
    std::vector<std::string> failedAssets_;
    // The last run that did not commit, kept for downloadFailedAssets().
    std::shared_ptr<Job> lastJob_;
    std::shared_ptr<Job> runningJob_;
    bool busy_ = false;
    std::unique_ptr<std::thread> thread_;
};

} // namespace engine
