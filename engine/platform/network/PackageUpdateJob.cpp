#include "engine/platform/network/PackageUpdateJob.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/network/CurlSupport.h"
#include "engine/platform/network/Md5.h"
#include "engine/platform/network/ZipExtractor.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

bool isDiskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

AssetDownloadEvent makeEvent(AssetDownloadEventCode code, std::string assetId = {}, std::string message = {}) {
    return {.code = code, .assetId = std::move(assetId), .percent = 0, .message = std::move(message), .downloader = {}};
}

AssetDownloadEvent failure(AssetDownloadEventCode code, std::string assetId, std::string message) {
    logError("package update: " + message);
    return makeEvent(code, std::move(assetId), std::move(message));
}

std::uint64_t fileSize(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

bool hasMd5(const fs::path& path, const std::string& md5) {
    std::error_code error;
    return fs::is_regular_file(path, error) && Md5::ofFile(path.string()) == md5;
}

// Each path segment escaped, so names with spaces or '#' still fetch the right file.
std::string escapePath(CURL* easy, const std::string& path) {
    std::string escaped;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        char* segment = curl_easy_escape(easy, path.c_str() + start, static_cast<int>(end - start));
        if (!escaped.empty() || start > 0) escaped.push_back('/');
        escaped += segment ? segment : "";
        curl_free(segment);
        start = end + 1;
    }
    return escaped;
}

struct TextSink {
    std::string text;
    std::size_t limit;
    bool overLimit = false;
};

std::size_t collectText(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<TextSink*>(user);
    const std::size_t bytes = size * count;
    if (sink->text.size() + bytes > sink->limit) {
        sink->overLimit = true;
        return 0;
    }
    sink->text.append(data, bytes);
    return bytes;
}

struct TextProgress {
    const PackageUpdateJob::EventSink* sink;
    std::string_view id;
};

int reportTextProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* progress = static_cast<TextProgress*>(user);
    if (total > 0) {
        AssetDownloadEvent event = makeEvent(AssetDownloadEventCode::Progress, std::string(progress->id));
        event.percent = static_cast<float>(100.0 * static_cast<double>(now) / static_cast<double>(total));
        (*progress->sink)(std::move(event));
    }
    return 0;
}

} // namespace

// One file on its way into the staging folder, with what the server's reply said about it.
struct PackageUpdateJob::FileTransfer {
    std::function<void(std::uint64_t bytes)> onBytes;
    const ManifestAsset* asset = nullptr;
    fs::path part;
    std::uint64_t offset = 0;
    long status = 0;
    std::string contentRange;
    std::FILE* file = nullptr;
    std::uint64_t written = 0;
    bool wrongRange = false;
    bool tooLarge = false;
    int writeError = 0;
};

namespace {

using FileTransfer = PackageUpdateJob::FileTransfer;

std::size_t readHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<FileTransfer*>(user);
    const std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect, or a 100 Continue): forget the previous one.
        const std::size_t space = line.find(' ');
        transfer->status =
            space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
        transfer->contentRange.clear();
    } else if (line.size() > 14 && strncasecmp(line.data(), "content-range:", 14) == 0) {
        std::string_view value = line.substr(14);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
            value.remove_suffix(1);
        transfer->contentRange = std::string(value);
    }
    return size * count;
}

// Opens the part file once the reply shows whether it continues or replaces it.
bool openPart(FileTransfer& transfer) {
    bool append = false;
    if (transfer.offset > 0 && transfer.status == 206) {
        const std::string expected = "bytes " + std::to_string(transfer.offset) + "-";
        if (transfer.contentRange.rfind(expected, 0) != 0) {
            transfer.wrongRange = true;
            return false;
        }
        append = true;
    }
    if (!append) transfer.offset = 0;
    transfer.file = std::fopen(transfer.part.c_str(), append ? "ab" : "wb");
    if (!transfer.file) transfer.writeError = errno;
    return transfer.file != nullptr;
}

std::size_t writePart(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<FileTransfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->status < 200 || transfer->status > 299) return bytes; // an error page: read and dropped
    if (!transfer->file && !openPart(*transfer)) return 0;
    if (transfer->offset + transfer->written + bytes > transfer->asset->size) {
        transfer->tooLarge = true;
        return 0;
    }
    if (std::fwrite(data, 1, bytes, transfer->file) != bytes) {
        transfer->writeError = errno;
        return 0;
    }
    transfer->written += bytes;
    return bytes;
}

int reportFileProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<FileTransfer*>(user);
    transfer->onBytes(transfer->offset + transfer->written);
    return 0;
}

// Moves every finished file of the staging tree to the same place in the storage tree.
bool moveStagedFiles(const fs::path& staging, const fs::path& storage, std::string& error, int& errorNumber) {
    std::error_code walkError;
    // A version that only drops or reuses files stages nothing.
    if (!fs::exists(staging, walkError)) return true;
    for (auto it = fs::recursive_directory_iterator(staging, walkError); !walkError && it != fs::end(it);
         it.increment(walkError)) {
        if (!it->is_regular_file()) continue;
        const fs::path target = storage / fs::relative(it->path(), staging);
        std::error_code ignored;
        fs::create_directories(target.parent_path(), ignored);
        if (std::rename(it->path().c_str(), target.c_str()) != 0) {
            errorNumber = errno;
            error = "cannot move " + it->path().string() + " to " + target.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    if (walkError) {
        errorNumber = walkError.value();
        error = "cannot list " + staging.string() + ": " + walkError.message();
        return false;
    }
    return true;
}

// Flushes the files moved so far, so the manifest never lands on disk before them.
void syncFileSystemOf(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::syncfs(descriptor);
    ::close(descriptor);
}

} // namespace

PackageUpdateJob::PackageUpdateJob(PackageUpdateInput input, EventSink events, EventSink progress)
    : input_(std::move(input)), events_(std::move(events)), progress_(std::move(progress)) {
    ensureCurlInitialised();
    easy_ = curl_easy_init();
}

PackageUpdateJob::~PackageUpdateJob() {
    if (easy_) curl_easy_cleanup(easy_);
}

bool PackageUpdateJob::beginTransfer(const std::string& url, char* errorBuffer, std::string& error) {
    std::string reason;
    if (!isPermittedUrl(url, reason)) {
        error = url + ": " + reason;
        return false;
    }
    // A reset keeps the open connections, so a whole package goes over one.
    curl_easy_reset(easy_);
    applySafeTransferOptions(easy_, input_.settings.timeouts);
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer);
    return true;
}

AssetDownloadEvent PackageUpdateJob::run() {
    if (!easy_) return failure(AssetDownloadEventCode::UpdatingError, {}, "cannot create a transfer");
    if (input_.kind == PackageUpdateKind::Full) {
        if (std::optional<AssetDownloadEvent> ending = checkForNewVersion()) return *ending;
    }
    // A retry plans again too: besides the files that failed, an earlier run
    // cut short (a full disk) may have left files it never reached, and a
    // commit must never name a file that is not there.
    if (std::optional<AssetDownloadEvent> ending = downloadAll(planDownloads())) return *ending;
    return commit();
}

PackageUpdateJob::Fetch PackageUpdateJob::fetchText(const std::string& url, std::string_view id, std::string& text,
                                                    std::string& error) {
    char errorBuffer[CURL_ERROR_SIZE] = {};
    if (!beginTransfer(url, errorBuffer, error)) return Fetch::Failed;
    TextSink sink{.text = {}, .limit = input_.settings.maxManifestBytes};
    TextProgress progress{&progress_, id};
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, collectText);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, reportTextProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, &progress);
    const CURLcode result = curl_easy_perform(easy_);
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    if (sink.overLimit) {
        error = url + ": larger than " + std::to_string(sink.limit) + " bytes";
    } else if (result != CURLE_OK) {
        error = url + ": " + describeTransferError(result, errorBuffer);
    } else if (status < 200 || status > 299) {
        error = url + ": HTTP status " + std::to_string(status);
    } else {
        text = std::move(sink.text);
        AssetDownloadEvent done = makeEvent(AssetDownloadEventCode::Progress, std::string(id));
        done.percent = 100;
        progress_(std::move(done));
        return Fetch::Done;
    }
    return Fetch::Failed;
}

std::optional<AssetDownloadEvent> PackageUpdateJob::checkForNewVersion() {
    AssetManifest& local = input_.localManifest;
    if (!input_.packageUrlOverride.empty()) local.redirectTo(input_.packageUrlOverride);
    std::string text;
    std::string error;
    if (!local.getRemoteVersionUrl().empty()) {
        if (fetchText(local.getRemoteVersionUrl(), AssetDownloader::VersionFileId, text, error) != Fetch::Done)
            return failure(AssetDownloadEventCode::ManifestDownloadFailed, std::string(AssetDownloader::VersionFileId),
                           "version file " + error);
        const std::optional<AssetManifest> version = AssetManifest::parse(text, error);
        if (!version)
            return failure(AssetDownloadEventCode::ManifestParseFailed, std::string(AssetDownloader::VersionFileId),
                           "version file " + local.getRemoteVersionUrl() + ": " + error);
        if (AssetManifest::compareVersions(version->getVersion(), local.getVersion()) <= 0)
            return makeEvent(AssetDownloadEventCode::AlreadyUpToDate, {}, local.getVersion());
    }
    if (local.getRemoteManifestUrl().empty())
        return failure(AssetDownloadEventCode::ManifestParseFailed, {}, "the local manifest names no remote manifest");
    if (fetchText(local.getRemoteManifestUrl(), AssetDownloader::ManifestFileId, text, error) != Fetch::Done)
        return failure(AssetDownloadEventCode::ManifestDownloadFailed, std::string(AssetDownloader::ManifestFileId),
                       "manifest " + error);
    std::optional<AssetManifest> remote = AssetManifest::parse(text, error);
    if (!remote)
        return failure(AssetDownloadEventCode::ManifestParseFailed, std::string(AssetDownloader::ManifestFileId),
                       "manifest " + local.getRemoteManifestUrl() + ": " + error);
    if (AssetManifest::compareVersions(remote->getVersion(), local.getVersion()) <= 0)
        return makeEvent(AssetDownloadEventCode::AlreadyUpToDate, {}, local.getVersion());
    if (!input_.packageUrlOverride.empty()) remote->redirectTo(input_.packageUrlOverride);
    if (remote->getPackageUrl().empty())
        return failure(AssetDownloadEventCode::ManifestParseFailed, std::string(AssetDownloader::ManifestFileId),
                       "manifest " + local.getRemoteManifestUrl() + " names no package URL");
    events_(makeEvent(AssetDownloadEventCode::NewVersionFound, {}, remote->getVersion()));
    input_.remoteManifest = std::move(remote);
    input_.remoteManifestText = std::move(text);
    return std::nullopt;
}

std::vector<std::string> PackageUpdateJob::planDownloads() const {
    std::vector<std::string> paths;
    const auto& localAssets = input_.localManifest.getAssets();
    for (const auto& [path, asset] : input_.remoteManifest->getAssets()) {
        const auto known = localAssets.find(path);
        if (known != localAssets.end() && known->second == asset) continue;
        // Files stored or staged by an earlier, interrupted run are not fetched again.
        if (hasMd5(input_.storagePath + path, asset.md5) || hasMd5(input_.stagingPath + path, asset.md5)) continue;
        paths.push_back(path);
    }
    return paths;
}

std::optional<AssetDownloadEvent> PackageUpdateJob::downloadAll(const std::vector<std::string>& paths) {
    const auto& assets = input_.remoteManifest->getAssets();
    totalBytes_ = 0;
    finishedBytes_ = 0;
    for (const std::string& path : paths)
        totalBytes_ += assets.at(path).size;
    failed_.clear();
    // Nothing left to fetch (all staged before) still reports where the package stands.
    if (paths.empty()) reportBytes({}, 0);
    for (const std::string& path : paths) {
        const ManifestAsset& asset = assets.at(path);
        std::string error;
        const Fetch result = fetchAsset(path, asset, error);
        if (result == Fetch::DiskFull) return failure(AssetDownloadEventCode::UpdatingError, path, error);
        finishedBytes_ += asset.size;
        reportBytes(path, 0);
        if (result == Fetch::Failed) {
            logWarning("package update: " + path + ": " + error);
            failed_.push_back(path);
        } else {
            events_(makeEvent(AssetDownloadEventCode::AssetUpdated, path));
        }
    }
    if (failed_.empty()) return std::nullopt;
    return makeEvent(AssetDownloadEventCode::UpdateFailed, {},
                     std::to_string(failed_.size()) + " of " + std::to_string(paths.size()) + " files failed");
}

void PackageUpdateJob::reportBytes(const std::string& path, std::uint64_t bytesOfCurrentFile) {
    AssetDownloadEvent event = makeEvent(AssetDownloadEventCode::Progress, path);
    const double done = static_cast<double>(finishedBytes_ + bytesOfCurrentFile);
    event.percent =
        totalBytes_ == 0 ? 100.0f : static_cast<float>(100.0 * std::min(1.0, done / static_cast<double>(totalBytes_)));
    progress_(std::move(event));
}

PackageUpdateJob::Fetch PackageUpdateJob::fetchAsset(const std::string& path, const ManifestAsset& asset,
                                                     std::string& error) {
    const fs::path staged = input_.stagingPath + path;
    std::error_code ignored;
    fs::create_directories(staged.parent_path(), ignored);
    FileTransfer transfer;
    transfer.onBytes = [this, &path](std::uint64_t bytes) { reportBytes(path, bytes); };
    transfer.asset = &asset;
    // Named by content, so a part is only ever resumed for the same file.
    transfer.part = input_.partsPath + asset.md5;
    fs::create_directories(input_.partsPath, ignored);
    transfer.offset = fileSize(transfer.part);
    if (transfer.offset > asset.size) {
        fs::remove(transfer.part, ignored);
        transfer.offset = 0;
    }
    if (transfer.offset < asset.size || asset.size == 0) {
        const Fetch fetched = transferAsset(path, transfer, error);
        if (fetched != Fetch::Done) return fetched;
    }
    if (fileSize(transfer.part) != asset.size || Md5::ofFile(transfer.part.string()) != asset.md5) {
        // A damaged part must not be resumed: the next attempt starts over.
        fs::remove(transfer.part, ignored);
        error = "size or md5 does not match the manifest";
        return Fetch::Failed;
    }
    if (std::rename(transfer.part.c_str(), staged.c_str()) != 0) {
        error = "cannot move into " + staged.string() + ": " + std::strerror(errno);
        return isDiskFull(errno) ? Fetch::DiskFull : Fetch::Failed;
    }
    return Fetch::Done;
}

PackageUpdateJob::Fetch PackageUpdateJob::transferAsset(const std::string& path, FileTransfer& transfer,
                                                        std::string& error) {
    const std::string url = input_.remoteManifest->getPackageUrl() + escapePath(easy_, path);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    if (!beginTransfer(url, errorBuffer, error)) return Fetch::Failed;
    const std::string range = std::to_string(transfer.offset) + "-";
    if (transfer.offset > 0) curl_easy_setopt(easy_, CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, writePart);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, reportFileProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode result = curl_easy_perform(easy_);
    // An empty file has no body to open the part with.
    if (result == CURLE_OK && !transfer.file && transfer.status == 200) openPart(transfer);
    if (transfer.file && std::fclose(transfer.file) != 0 && transfer.writeError == 0) transfer.writeError = errno;
    transfer.file = nullptr;

    std::error_code ignored;
    if (transfer.writeError != 0) {
        error = "cannot write " + transfer.part.string() + ": " + std::strerror(transfer.writeError);
        return isDiskFull(transfer.writeError) ? Fetch::DiskFull : Fetch::Failed;
    }
    if (transfer.wrongRange || transfer.tooLarge || transfer.status == 416) {
        fs::remove(transfer.part, ignored);
        error = url + (transfer.tooLarge ? ": larger than the manifest says" : ": the server sent another range");
        return Fetch::Failed;
    }
    if (result != CURLE_OK) {
        error = url + ": " + describeTransferError(result, errorBuffer);
        return Fetch::Failed;
    }
    if (transfer.status < 200 || transfer.status > 299) {
        error = url + ": HTTP status " + std::to_string(transfer.status);
        return Fetch::Failed;
    }
    return Fetch::Done;
}

AssetDownloadEvent PackageUpdateJob::commit() {
    const AssetManifest& remote = *input_.remoteManifest;
    std::error_code ignored;
    for (const auto& [path, asset] : remote.getAssets()) {
        const fs::path zip = input_.stagingPath + path;
        if (!asset.compressed || !fs::is_regular_file(zip, ignored)) continue;
        std::string error;
        const ExtractResult extracted = ZipExtractor::extract(zip.string(), zip.parent_path().string(),
                                                              input_.settings.maxUnpackedBytesPerZip, error);
        if (extracted == ExtractResult::Refused) {
            // The archive is not kept: it must not reach the storage folder.
            fs::remove(zip, ignored);
            return failure(AssetDownloadEventCode::DecompressError, path, error);
        }
        if (extracted != ExtractResult::Extracted) return failure(AssetDownloadEventCode::UpdatingError, path, error);
    }
    std::string error;
    int errorNumber = 0;
    fs::create_directories(input_.storagePath, ignored);
    if (!moveStagedFiles(input_.stagingPath, input_.storagePath, error, errorNumber))
        return failure(AssetDownloadEventCode::UpdatingError, {}, error);
    syncFileSystemOf(input_.storagePath);
    const std::string manifestPath = input_.storagePath + input_.localManifestPath;
    if (!FileUtils::getInstance().writeFileAtomically(manifestPath, input_.remoteManifestText))
        return failure(AssetDownloadEventCode::UpdatingError, {}, "cannot write " + manifestPath);
    fs::remove_all(input_.stagingPath, ignored);
    fs::remove_all(input_.partsPath, ignored);
    logInfo("package updated to version " + remote.getVersion() + " in " + input_.storagePath);
    return makeEvent(AssetDownloadEventCode::UpdateFinished, {}, remote.getVersion());
}

} // namespace engine
