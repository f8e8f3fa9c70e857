#pragma once
// The worker-thread half of AssetDownloader: one run of checking, fetching,
// verifying, assembling and installing a package version. Internal to the
// network module; AssetDownloader.h documents the behaviour and the event order.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/network/AssetDownloader.h"
#include "engine/platform/network/CurlSupport.h"
#include "engine/platform/network/TransferRunner.h"

namespace engine {

enum class PackageUpdateKind { Full, RetryFailed };

struct PackageUpdateInput {
    PackageUpdateKind kind = PackageUpdateKind::Full;
    /// The manifest in use: its version is the one to beat, its URLs are asked.
    AssetManifest localManifest;
    /// The manifest shipped with the application, when there is one: files it
    /// lists unchanged are read from the application and never stored.
    std::optional<AssetManifest> bundledManifest;
    /// The manifest of the stored version in use, when there is one: files it
    /// lists unchanged are taken over from that version.
    std::optional<AssetManifest> storedManifest;
    /// The storage folder (versions and their pointer), the folder where a
    /// version is assembled, and the downloads (partial or complete, named by
    /// md5). All end with '/'.
    std::string storagePath;
    std::string stagingPath;
    std::string partsPath;
    /// Where the manifest goes inside a version folder.
    std::string localManifestPath;
    std::string packageUrlOverride;
    AssetDownloaderSettings settings;
    /// RetryFailed: the remote manifest of the earlier run; files already
    /// downloaded are not fetched again.
    std::optional<AssetManifest> remoteManifest;
    std::string remoteManifestText;
};

class PackageUpdateJob {
public:
    /// Called on the worker thread; must hand the event to the main thread.
    using EventSink = std::function<void(AssetDownloadEvent event)>;

    PackageUpdateJob(PackageUpdateInput input, EventSink events, EventSink progress);
    PackageUpdateJob(const PackageUpdateJob&) = delete;
    PackageUpdateJob& operator=(const PackageUpdateJob&) = delete;

    /// Worker thread: does the work and returns the ending event. Never throws.
    AssetDownloadEvent run();
    /// Any thread: ends the run as soon as possible with Cancelled.
    void cancel() { runner_.cancel(); }

    // Results, read on the main thread after the ending event.
    const std::optional<AssetManifest>& getRemoteManifest() const { return input_.remoteManifest; }
    const std::string& getRemoteManifestText() const { return input_.remoteManifestText; }
    const std::vector<std::string>& getFailedAssets() const { return failed_; }
    /// The folder of the version installed (ends with '/'), after UpdateFinished.
    const std::string& getInstalledFolder() const { return installedFolder_; }

    enum class Fetch { Done, Failed, DiskFull, Cancelled };
    /// One file on its way into the downloads folder (defined in the source).
    struct FileTransfer;
    /// Where a file of the new version comes from.
    enum class Source { Application, CurrentVersion, Download };

private:
    AssetDownloadEvent runSteps();
    std::optional<AssetDownloadEvent> checkForNewVersion();
    Fetch fetchText(const std::string& url, std::string_view id, std::string& text, std::string& error);
    void planSources();
    std::optional<AssetDownloadEvent> downloadAll();
    Fetch fetchAsset(const std::string& path, const ManifestAsset& asset, std::string& error);
    Fetch transferAsset(const std::string& path, FileTransfer& transfer, std::string& error);
    AssetDownloadEvent install();
    std::optional<AssetDownloadEvent> assembleVersion();
    std::optional<AssetDownloadEvent> extractArchives();
    /// The ending when the archives to extract do not fit the version's limit or the disk.
    std::optional<AssetDownloadEvent> checkRoomForArchives() const;
    /// The ending when the caller's check refuses the assembled version (StagedVersionCheck.cpp).
    std::optional<AssetDownloadEvent> checkStagedVersion();
    /// Package progress while `path` arrives (bytes of it so far).
    void reportBytes(const std::string& path, std::uint64_t bytesOfCurrentFile);
    AssetDownloadEvent cancelled() const;

    PackageUpdateInput input_;
    EventSink events_;
    EventSink progress_;
    TransferRunner runner_;
    std::string currentFolder_;
    std::map<std::string, Source> sources_;
    std::vector<std::string> failed_;
    std::string installedFolder_;
    std::uint64_t totalBytes_ = 0;
    std::uint64_t finishedBytes_ = 0;
};

} // namespace engine
