#pragma once
// The worker-thread half of AssetDownloader: one run of checking, fetching,
// verifying, extracting and committing a package. Internal to the network
// module; AssetDownloader.h documents the behaviour and the event order.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/network/AssetDownloader.h"

#include <curl/curl.h>

namespace engine {

enum class PackageUpdateKind { Full, RetryFailed };

struct PackageUpdateInput {
    PackageUpdateKind kind = PackageUpdateKind::Full;
    AssetManifest localManifest;
    /// Both end with '/'.
    std::string storagePath;
    std::string stagingPath;
    /// Partial downloads, named by md5; ends with '/'.
    std::string partsPath;
    /// Where the committed manifest goes, relative to the storage folder.
    std::string localManifestPath;
    std::string packageUrlOverride;
    AssetDownloaderSettings settings;
    /// RetryFailed: the remote manifest of the earlier run; files already
    /// staged or stored with the right md5 are not fetched again.
    std::optional<AssetManifest> remoteManifest;
    std::string remoteManifestText;
};

class PackageUpdateJob {
public:
    /// Called on the worker thread; must hand the event to the main thread.
    using EventSink = std::function<void(AssetDownloadEvent event)>;

    PackageUpdateJob(PackageUpdateInput input, EventSink events, EventSink progress);
    ~PackageUpdateJob();
    PackageUpdateJob(const PackageUpdateJob&) = delete;
    PackageUpdateJob& operator=(const PackageUpdateJob&) = delete;

    /// Worker thread: does the work and returns the ending event.
    AssetDownloadEvent run();

    // Results, read on the main thread after the ending event.
    const std::optional<AssetManifest>& getRemoteManifest() const { return input_.remoteManifest; }
    const std::string& getRemoteManifestText() const { return input_.remoteManifestText; }
    const std::vector<std::string>& getFailedAssets() const { return failed_; }

    enum class Fetch { Done, Failed, DiskFull };
    /// One file on its way into the staging folder (defined in the source).
    struct FileTransfer;

private:
    std::optional<AssetDownloadEvent> checkForNewVersion();
    Fetch fetchText(const std::string& url, std::string_view id, std::string& text, std::string& error);
    std::vector<std::string> planDownloads() const;
    std::optional<AssetDownloadEvent> downloadAll(const std::vector<std::string>& paths);
    Fetch fetchAsset(const std::string& path, const ManifestAsset& asset, std::string& error);
    Fetch transferAsset(const std::string& path, FileTransfer& transfer, std::string& error);
    AssetDownloadEvent commit();
    /// Refuses a URL the network policy forbids (false, with `error`); otherwise
    /// resets the handle to the safe options and points it at `url`. `errorBuffer`
    /// holds CURL_ERROR_SIZE bytes and outlives the transfer.
    bool beginTransfer(const std::string& url, char* errorBuffer, std::string& error);
    /// Package progress while `path` arrives (bytes of it so far).
    void reportBytes(const std::string& path, std::uint64_t bytesOfCurrentFile);

    PackageUpdateInput input_;
    EventSink events_;
    EventSink progress_;
    CURL* easy_ = nullptr;
    std::vector<std::string> failed_;
    std::uint64_t totalBytes_ = 0;
    std::uint64_t finishedBytes_ = 0;
};

} // namespace engine
