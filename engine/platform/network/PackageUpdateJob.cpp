/*
 * Carries one package update from the version check to the switch and ends in a single event.
 * runSteps() finds a newer manifest or a repair, plans a source for each asset, downloads what is
 * lacking into the parts folder, then builds the version in the staging folder and installs it. A
 * step returning an optional event gives nullopt to go on, or the event that ends the run. The
 * steps share input_.remoteManifest, currentFolder_ and sources_, so their order is fixed. Parts
 * are named by MD5 and outlive a failed run, which lets the next one resume them.
 */
#include "engine/platform/network/PackageUpdateJob.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/network/ArchiveRoom.h"
#include "engine/platform/network/HashingFileWriter.h"
#include "engine/platform/network/InstalledVersionCheck.h"
#include "engine/platform/network/Md5.h"
#include "engine/platform/network/PackageStorage.h"
#include "engine/platform/network/ZipExtractor.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// Bytes of a file between two reports of its progress.
constexpr std::uint64_t progressStepBytes = 256 * 1024;
// What libcurl reads from the connection at a time: large reads mean few writes and calls per file.
constexpr long receiveBufferBytes = 512 * 1024;

// These errors end the whole run through Fetch::DiskFull, while another write error costs just the
// file it hit.
bool isDiskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

AssetDownloadEvent makeEvent(AssetDownloadEventCode code, std::string assetId = {}, std::string message = {}) {
    return {.code = code, .assetId = std::move(assetId), .percent = 0, .message = std::move(message), .downloader = {}};
}

// Logs as well as building the event, so callers return the result without logging it again.
AssetDownloadEvent failure(AssetDownloadEventCode code, std::string assetId, std::string message) {
    logError("package update: " + message);
    return makeEvent(code, std::move(assetId), std::move(message));
}

// Zero stands for a missing file as well as an empty one. Callers that accept a file by its size
// also ask isRegularFile(), or a missing file would pass for a listed empty one.
std::uint64_t fileSize(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A path listed with a different entry counts as not listed, so a changed file is not taken from
// an old place.
bool isListedAs(const std::optional<AssetManifest>& manifest, const std::string& path, const ManifestAsset& asset) {
    if (!manifest) return false;
    const auto found = manifest->getAssets().find(path);
    return found != manifest->getAssets().end() && found->second == asset;
}

// True when `path` (a file, or a folder when `isFolder`) would stand where an asset or one of its folders stands.
bool overlapsAsset(const std::map<std::string, ManifestAsset>& assets, const std::string& path, bool isFolder) {
    if (assets.count(path) != 0) return true;
    // Looks at each folder above the path: for "a/b/c" these are "a" and "a/b". An asset there is
    // a file, and the new entry would need a folder in its place.
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (assets.count(path.substr(0, slash)) != 0) return true;
    // A folder may coincide with one that holds assets, so what follows matters for files alone.
    if (isFolder) return false;
    const std::string folder = path + "/";
    // The map is sorted, so the first key not below "data/" tells whether anything lies inside:
    // "data/x.png" makes a file named "data" overlap. The slash keeps "data-old/x.png" from
    // matching.
    const auto inside = assets.lower_bound(folder);
    return inside != assets.end() && inside->first.compare(0, folder.size(), folder) == 0;
}

// Each path segment escaped, so names with spaces or '#' still fetch the right file.
std::string escapePath(CURL* easy, const std::string& path) {
    std::string escaped;
    std::size_t start = 0;
    // Slashes stay as separators and the text between them is escaped: "a b/c#1.png" becomes
    // "a%20b/c%231.png". When no slash is left, std::min turns npos into the end of the path.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        char* segment = curl_easy_escape(easy, path.c_str() + start, static_cast<int>(end - start));
        if (!escaped.empty() || start > 0) escaped.push_back('/');
        escaped += segment ? segment : "";
        // The segment was allocated by libcurl and has to go back through its own free function.
        curl_free(segment);
        start = end + 1;
    }
    return escaped;
}

// Puts `from` at `to` without copying when the file system allows it.
bool placeFile(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ignored;
    fs::create_directories(to.parent_path(), ignored);
    // A hard link works within one file system and shares its data with the source. A staged file
    // must therefore not be written in place: the part, or the file of the version in use, would
    // change with it.
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    std::error_code copyError;
    // Reached when the link is refused, for instance because the two folders are on different file
    // systems.
    if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, copyError)) return true;
    error = "cannot place " + from.string() + " at " + to.string() + ": " + copyError.message();
    return false;
}

// What collectText() needs for one reply held in memory. overLimit records that the callback
// itself stopped the transfer, which libcurl reports as a plain write error.
struct TextSink {
    CURL* easy;
    ProgressWatch* watch;
    std::string text;
    std::size_t limit;
    std::size_t errorLimit;
    bool overLimit = false;
};

std::size_t collectText(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<TextSink*>(user);
    const std::size_t bytes = size * count;
    sink->watch->received(bytes);
    long status = 0;
    // Asked on each chunk, because the status decides which limit holds: the one for manifests on
    // a 2xx reply, the one for error pages otherwise.
    curl_easy_getinfo(sink->easy, CURLINFO_RESPONSE_CODE, &status);
    const std::size_t limit = status >= 200 && status <= 299 ? sink->limit : sink->errorLimit;
    // Checked before appending, so the text cannot outgrow the limit: with 900 bytes held and a
    // limit of 1000, a chunk of 200 is refused whole. Returning 0 for it makes libcurl abort the
    // transfer.
    if (sink->text.size() + bytes > limit) {
        sink->overLimit = true;
        return 0;
    }
    sink->text.append(data, bytes);
    return bytes;
}

// Counts headers as received data, so the watch also sees a reply that has sent no body yet.
std::size_t countHeaderBytes(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<ProgressWatch*>(user)->received(size * count);
    return size * count;
}

// Borrows both members, so the sink and the text behind id must last until the transfer ends.
struct TextProgress {
    const PackageUpdateJob::EventSink* sink;
    std::string_view id;
};

int reportTextProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* progress = static_cast<TextProgress*>(user);
    // The total is 0 while the size is unknown, as before the headers or when the server names
    // none. Skipping the report then also avoids dividing by zero.
    if (total > 0) {
        AssetDownloadEvent event = makeEvent(AssetDownloadEventCode::Progress, std::string(progress->id));
        event.percent = static_cast<float>(100.0 * static_cast<double>(now) / static_cast<double>(total));
        (*progress->sink)(std::move(event));
    }
    // Anything but 0 would make libcurl abort the transfer.
    return 0;
}

} // namespace

// One file on its way into the downloads folder, with what the server's reply said about it.
struct PackageUpdateJob::FileTransfer {
    // Gets the position in the file, with the resumed bytes included, and not the size of the last
    // chunk.
    std::function<void(std::uint64_t bytes)> onBytes;
    const ManifestAsset* asset = nullptr;
    ProgressWatch* watch = nullptr;
    fs::path part;
    // Bytes kept from an earlier run. openPart() sets it back to 0 when the server sends the whole
    // file instead of the rest.
    std::uint64_t offset = 0;
    // Status of the latest response, so after a redirect it is that of the final answer; 0 until a
    // status line arrives.
    long status = 0;
    std::string contentRange;
    /// The part file, its digest taken as the bytes arrive.
    HashingFileWriter partFile;
    // Bytes written by this transfer alone; offset + written is the length of the part so far.
    std::uint64_t written = 0;
    std::uint64_t reportedWritten = 0;
    std::uint64_t errorBodyBytes = 0;
    std::uint64_t maxErrorBodyBytes = 0;
    // This flag and the next two are set just before a callback aborts. libcurl gives the same
    // write error for each of them, so transferAsset() reads the flags to name the cause.
    bool wrongRange = false;
    bool tooLarge = false;
    bool errorBodyCut = false;
    // An errno value, or 0 while no write has failed.
    int writeError = 0;
};

namespace {

using FileTransfer = PackageUpdateJob::FileTransfer;

// Gets one header line per call. The data need not end in a zero byte, so it is handled as a view
// with its length.
std::size_t readHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<FileTransfer*>(user);
    const std::string_view line(data, size * count);
    transfer->watch->received(line.size());
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect, or a 100 Continue): forget the previous one.
        const std::size_t space = line.find(' ');
        // Takes the three characters after the first space: "HTTP/1.1 206 Partial Content" gives
        // 206, and "HTTP/2 206" does as well.
        transfer->status =
            space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
        transfer->contentRange.clear();
    } else if (line.size() > 14 && strncasecmp(line.data(), "content-range:", 14) == 0) {
        // 14 is the length of "content-range:", matched in any case because HTTP/2 sends header
        // names in lower case. "Content-Range: bytes 500-999/1000" is stored as "bytes
        // 500-999/1000", with the line end cut off.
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
    // A 206 continues the part. Any other 2xx status means the range was ignored and the whole
    // file is coming, so the old bytes must be replaced and not appended to.
    if (transfer.offset > 0 && transfer.status == 206) {
        // The dash ends the number: for an offset of 500, a range starting at 5000 does not match
        // "bytes 500-".
        const std::string expected = "bytes " + std::to_string(transfer.offset) + "-";
        if (transfer.contentRange.rfind(expected, 0) != 0) {
            transfer.wrongRange = true;
            return false;
        }
        append = true;
    }
    // writePart() adds the offset to what it writes. With 400 old bytes still counted, a full
    // 1000-byte file would look like 1400 and be refused as too large.
    if (!append) transfer.offset = 0;
    if (!transfer.partFile.open(transfer.part.string(), append)) transfer.writeError = transfer.partFile.errorNumber();
    return transfer.partFile.isOpen();
}

std::size_t writePart(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<FileTransfer*>(user);
    const std::size_t bytes = size * count;
    transfer->watch->received(bytes);
    // A body outside 2xx is counted and dropped, so an error page cannot end up in the part and be
    // resumed later as file content.
    if (transfer->status < 200 || transfer->status > 299) {
        // An error page is read only so far: a server may send one without end.
        transfer->errorBodyBytes += bytes;
        if (transfer->errorBodyBytes <= transfer->maxErrorBodyBytes) return bytes;
        transfer->errorBodyCut = true;
        return 0;
    }
    // Opened at the first chunk of the body, when status and range are known. Returning 0 ends the
    // transfer, with the cause in wrongRange or writeError.
    if (!transfer->partFile.isOpen() && !openPart(*transfer)) return 0;
    // Tested before writing, so the part does not grow past its listed size: for 1000 bytes with
    // 400 resumed and 500 written, a chunk of 200 would reach 1100 and is refused.
    if (transfer->offset + transfer->written + bytes > transfer->asset->size) {
        transfer->tooLarge = true;
        return 0;
    }
    if (!transfer->partFile.write({data, bytes})) {
        transfer->writeError = transfer->partFile.errorNumber();
        return 0;
    }
    transfer->written += bytes;
    return bytes;
}

int reportFileProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<FileTransfer*>(user);
    // The main thread shows at most one figure a frame: a report per chunk received would
    // only cost the transfer a hand-over each.
    if (transfer->written < transfer->reportedWritten + progressStepBytes) return 0;
    // The next report is due 262144 bytes later. A transfer shorter than one step reports nothing
    // here; downloadAll() reports once the file is done.
    transfer->reportedWritten = transfer->written;
    transfer->onBytes(transfer->offset + transfer->written);
    return 0;
}

} // namespace

// events_ receives the milestones, such as a new version or a finished asset, and progress_ the
// percentages. The ending goes to neither: run() returns it.
PackageUpdateJob::PackageUpdateJob(PackageUpdateInput input, EventSink events, EventSink progress)
    : input_(std::move(input)), events_(std::move(events)), progress_(std::move(progress)) {}

// Whatever the ending, the parts folder is left alone here, so a cancelled or failed run loses no
// downloaded bytes. After a success there is no staging folder to clear, since installing renamed
// it away.
AssetDownloadEvent PackageUpdateJob::run() {
    AssetDownloadEvent ending;
    try {
        ending = runSteps();
    } catch (const std::exception& error) {
        // Nothing may leave the worker thread by an exception: it would end the game.
        ending = failure(AssetDownloadEventCode::UpdatingError, {}, std::string("unexpected failure: ") + error.what());
    }
    if (ending.code != AssetDownloadEventCode::UpdateFinished) {
        // A half-assembled version must never reach a later one.
        std::error_code ignored;
        fs::remove_all(input_.stagingPath, ignored);
    }
    return ending;
}

AssetDownloadEvent PackageUpdateJob::runSteps() {
    if (!runner_.isUsable()) return failure(AssetDownloadEventCode::UpdatingError, {}, "cannot create transfers");
    const PackageStorage storage(input_.storagePath);
    // Versions replaced earlier are no longer read by anyone.
    storage.removeUnused();
    std::error_code ignored;
    // Clears what a run killed midway left behind, as run() had no chance to do it. Old files
    // would otherwise be installed with the new version.
    fs::remove_all(input_.stagingPath, ignored);
    currentFolder_ = storage.currentFolder();
    // For any other kind the remote manifest must already be in the input, because planSources()
    // reads it without a check.
    if (input_.kind == PackageUpdateKind::Full) {
        if (std::optional<AssetDownloadEvent> ending = checkForNewVersion()) {
            // Up to date is the one ending that can still turn into work; a failure or a cancel is
            // returned as it is.
            if (ending->code != AssetDownloadEventCode::AlreadyUpToDate) return *ending;
            // Current, but with files gone from it: the same version is assembled again.
            std::optional<VersionRepair> repair = findVersionRepair(input_, currentFolder_);
            if (!repair) return *ending;
            // Fills the same two fields as checkForNewVersion(), so from here a repair runs like
            // an update. planSources() then downloads just the files the version has lost.
            input_.remoteManifest = std::move(repair->manifest);
            input_.remoteManifestText = std::move(repair->manifestText);
        }
    }
    // A retry plans again too: besides the files that failed, an earlier run
    // cut short (a full disk) may have left files it never reached.
    planSources();
    if (std::optional<AssetDownloadEvent> ending = downloadAll()) return *ending;
    // Catches a cancel that came while no transfer was running, for instance when each part was
    // already there.
    if (runner_.isCancelled()) return cancelled();
    return install();
}

AssetDownloadEvent PackageUpdateJob::cancelled() const {
    logInfo("package update cancelled");
    return makeEvent(AssetDownloadEventCode::Cancelled, {}, "cancelled");
}

// Fills `text` on Done alone. On Failed, `error` holds the reason with the URL in front; on
// Cancelled neither is set, and the caller ends the run.
PackageUpdateJob::Fetch PackageUpdateJob::fetchText(const std::string& url, std::string_view id, std::string& text,
                                                    std::string& error) {
    CurlTransfer transfer;
    if (!transfer.target(url, input_.settings.timeouts, error)) {
        error = url + ": " + error;
        return Fetch::Failed;
    }
    CURL* easy = transfer.handle();
    // libcurl writes its detailed message here during the transfer, so the buffer must outlive
    // perform(). It starts empty, so it holds no stray text if libcurl writes nothing.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    ProgressWatch watch(input_.settings.timeouts);
    watch.attachTo(easy);
    TextSink sink{.easy = easy,
                  .watch = &watch,
                  .text = {},
                  .limit = input_.settings.maxManifestBytes,
                  .errorLimit = input_.settings.maxErrorBodyBytes};
    TextProgress progress{&progress_, id};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, countHeaderBytes);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &watch);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectText);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    // libcurl leaves progress callbacks off by default; without this the function set below would
    // not be called.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, reportTextProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &progress);
    const TransferOutcome outcome = runner_.perform(easy, watch);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // The order matters: a cancel, a stall or an exceeded limit also leaves a libcurl error
    // behind, so these are tested first and the general result comes after them.
    if (outcome.end == TransferOutcome::End::Cancelled) return Fetch::Cancelled;
    if (outcome.end == TransferOutcome::End::Stalled) {
        error = url + ": " + watch.describe();
    } else if (sink.overLimit) {
        error = url + ": larger than " + std::to_string(status >= 200 && status <= 299 ? sink.limit : sink.errorLimit) +
                " bytes" + (status >= 200 && status <= 299 ? "" : " (HTTP status " + std::to_string(status) + ")");
    } else if (outcome.result != CURLE_OK) {
        error = url + ": " + describeTransferError(outcome.result, errorBuffer);
    } else if (status < 200 || status > 299) {
        error = url + ": HTTP status " + std::to_string(status);
    } else {
        text = std::move(sink.text);
        // Sent even when the reply named no size and reportTextProgress() therefore stayed silent.
        AssetDownloadEvent done = makeEvent(AssetDownloadEventCode::Progress, std::string(id));
        done.percent = 100;
        progress_(std::move(done));
        return Fetch::Done;
    }
    return Fetch::Failed;
}

// Returns nullopt once a newer manifest is stored in input_, otherwise the event that ends the
// check. The version file is asked first when the local manifest names one, so a package that is
// up to date needs no manifest download.
std::optional<AssetDownloadEvent> PackageUpdateJob::checkForNewVersion() {
    AssetManifest& local = input_.localManifest;
    // Comes before any URL is read. `local` is a reference, so the redirect changes the manifest
    // in input_ itself.
    if (!input_.packageUrlOverride.empty()) local.redirectTo(input_.packageUrlOverride);
    std::string text;
    std::string error;
    if (!local.getRemoteVersionUrl().empty()) {
        const Fetch fetched = fetchText(local.getRemoteVersionUrl(), AssetDownloader::VersionFileId, text, error);
        if (fetched == Fetch::Cancelled) return cancelled();
        if (fetched != Fetch::Done)
            return failure(AssetDownloadEventCode::ManifestDownloadFailed, std::string(AssetDownloader::VersionFileId),
                           "version file " + error);
        const std::optional<AssetManifest> version = AssetManifest::parse(text, error);
        if (!version)
            return failure(AssetDownloadEventCode::ManifestParseFailed, std::string(AssetDownloader::VersionFileId),
                           "version file " + local.getRemoteVersionUrl() + ": " + error);
        // An older version on the server also counts as up to date: with 1.3 here and 1.2 there,
        // nothing is replaced.
        if (AssetManifest::compareVersions(version->getVersion(), local.getVersion()) <= 0)
            return makeEvent(AssetDownloadEventCode::AlreadyUpToDate, {}, local.getVersion());
    }
    if (local.getRemoteManifestUrl().empty())
        return failure(AssetDownloadEventCode::ManifestParseFailed, {}, "the local manifest names no remote manifest");
    const Fetch fetched = fetchText(local.getRemoteManifestUrl(), AssetDownloader::ManifestFileId, text, error);
    if (fetched == Fetch::Cancelled) return cancelled();
    if (fetched != Fetch::Done)
        return failure(AssetDownloadEventCode::ManifestDownloadFailed, std::string(AssetDownloader::ManifestFileId),
                       "manifest " + error);
    std::optional<AssetManifest> remote = AssetManifest::parse(text, error);
    // assembleVersion() writes the manifest at this path inside the version, so an asset at the
    // path, above it or below it would collide with that file.
    if (remote && overlapsAsset(remote->getAssets(), input_.localManifestPath, false)) {
        // Dropping the manifest sends this case through the same failure report as a parse error.
        remote.reset();
        error = "an asset takes the place of " + input_.localManifestPath;
    }
    if (!remote)
        return failure(AssetDownloadEventCode::ManifestParseFailed, std::string(AssetDownloader::ManifestFileId),
                       "manifest " + local.getRemoteManifestUrl() + ": " + error);
    // Compared again because there may have been no version file, or it may name a newer version
    // than the manifest does.
    if (AssetManifest::compareVersions(remote->getVersion(), local.getVersion()) <= 0)
        return makeEvent(AssetDownloadEventCode::AlreadyUpToDate, {}, local.getVersion());
    // The assets come from where the remote manifest says (a CDN, say), wherever the manifests came from.
    if (remote->getPackageUrl().empty())
        return failure(AssetDownloadEventCode::ManifestParseFailed, std::string(AssetDownloader::ManifestFileId),
                       "manifest " + local.getRemoteManifestUrl() + " names no package URL");
    // Announced after the last check on the manifest, and before the move below, since it still
    // reads the version from `remote`.
    events_(makeEvent(AssetDownloadEventCode::NewVersionFound, {}, remote->getVersion()));
    input_.remoteManifest = std::move(remote);
    input_.remoteManifestText = std::move(text);
    return std::nullopt;
}

// Gives each asset the cheapest source that holds it: the application, then the version in use,
// then the server. The list is rebuilt from nothing, and the later steps look each path up in it.
void PackageUpdateJob::planSources() {
    sources_.clear();
    for (const auto& [path, asset] : input_.remoteManifest->getAssets()) {
        Source source = Source::Download;
        if (isListedAs(input_.bundledManifest, path, asset)) {
            source = Source::Application;
        } else if (!currentFolder_.empty() && isListedAs(input_.storedManifest, path, asset) &&
                   isRegularFile(currentFolder_ + path) && fileSize(currentFolder_ + path) == asset.size) {
            // The stored manifest vouches for the content, and only presence and size are checked
            // on disk; nothing is hashed here. A file that is missing or cut short stays on
            // Download.
            source = Source::CurrentVersion;
        }
        sources_.emplace(path, source);
    }
}

// Collects the files to fetch before starting, so the total is known at the first percentage. A
// file that fails is noted and the rest still go on; a cancel or a full disk ends the loop at
// once.
std::optional<AssetDownloadEvent> PackageUpdateJob::downloadAll() {
    const auto& assets = input_.remoteManifest->getAssets();
    std::vector<std::string> paths;
    for (const auto& [path, source] : sources_) {
        if (source != Source::Download) continue;
        const ManifestAsset& asset = assets.at(path);
        // Downloaded by an earlier, interrupted run: not fetched again.
        const fs::path part = input_.partsPath + asset.md5;
        // The size comes first because it is cheap; the file is read and hashed when the size
        // already fits.
        if (fileSize(part) == asset.size && isRegularFile(part) && Md5::ofFile(part.string()) == asset.md5) continue;
        paths.push_back(path);
    }
    totalBytes_ = 0;
    finishedBytes_ = 0;
    for (const std::string& path : paths)
        totalBytes_ += assets.at(path).size;
    failed_.clear();
    // Nothing left to fetch still reports where the package stands.
    if (paths.empty()) reportBytes({}, 0);
    for (const std::string& path : paths) {
        const ManifestAsset& asset = assets.at(path);
        std::string error;
        const Fetch result = fetchAsset(path, asset, error);
        if (result == Fetch::Cancelled) return cancelled();
        // The files after this one would meet the same full disk, so they are not tried.
        if (result == Fetch::DiskFull) return failure(AssetDownloadEventCode::UpdatingError, path, error);
        // A failed file counts as done too, so the percentage still reaches 100 at the end of the
        // loop.
        finishedBytes_ += asset.size;
        reportBytes(path, 0);
        if (result == Fetch::Failed) {
            logWarning("package update: " + path + ": " + error);
            failed_.push_back(path);
        } else {
            events_(makeEvent(AssetDownloadEventCode::AssetUpdated, path));
        }
    }
    // The run stops before anything is assembled. Parts that did arrive stay on disk, and the next
    // run skips them.
    if (failed_.empty()) return std::nullopt;
    return makeEvent(AssetDownloadEventCode::UpdateFailed, {},
                     std::to_string(failed_.size()) + " of " + std::to_string(paths.size()) + " files failed");
}

// With 300 bytes finished, 100 of the current file and 800 in total, this reports 50 percent. A
// total of 0, when there is nothing to fetch or just empty files, reports 100 instead of dividing
// by zero.
void PackageUpdateJob::reportBytes(const std::string& path, std::uint64_t bytesOfCurrentFile) {
    AssetDownloadEvent event = makeEvent(AssetDownloadEventCode::Progress, path);
    const double done = static_cast<double>(finishedBytes_ + bytesOfCurrentFile);
    event.percent =
        totalBytes_ == 0 ? 100.0f : static_cast<float>(100.0 * std::min(1.0, done / static_cast<double>(totalBytes_)));
    progress_(std::move(event));
}

// Resumes or starts the part of one asset and accepts it when size and MD5 both match the
// manifest. On Done the finished part lies in the parts folder, where assembleVersion() picks it
// up by its MD5.
PackageUpdateJob::Fetch PackageUpdateJob::fetchAsset(const std::string& path, const ManifestAsset& asset,
                                                     std::string& error) {
    std::error_code ignored;
    FileTransfer transfer;
    transfer.onBytes = [this, &path](std::uint64_t bytes) { reportBytes(path, bytes); };
    transfer.asset = &asset;
    transfer.maxErrorBodyBytes = input_.settings.maxErrorBodyBytes;
    // Named by content, so a part is only ever resumed for the same file.
    transfer.part = input_.partsPath + asset.md5;
    fs::create_directories(input_.partsPath, ignored);
    transfer.offset = fileSize(transfer.part);
    // A part longer than the asset cannot be its beginning, so there is nothing to resume.
    if (transfer.offset > asset.size) {
        fs::remove(transfer.part, ignored);
        transfer.offset = 0;
    }
    // A part that is already complete needs no request; a range starting at its end would ask for
    // nothing. An empty asset has 0 of 0 bytes and is still requested, because the transfer is
    // what creates its file.
    const bool transferred = transfer.offset < asset.size || asset.size == 0;
    if (transferred) {
        const Fetch fetched = transferAsset(path, transfer, error);
        // The part is not removed here, so a broken connection or a cancel can be resumed.
        // transferAsset() has already deleted a part that must not be.
        if (fetched != Fetch::Done) return fetched;
    }
    // Without a transfer the writer has seen no bytes, so the file itself is read. This happens
    // when two paths have the same content: they share one part, and the second finds it complete.
    const std::string md5 = transferred ? transfer.partFile.finishDigest() : Md5::ofFile(transfer.part.string());
    if (fileSize(transfer.part) != asset.size || md5 != asset.md5) {
        // A damaged part must not be resumed: the next attempt starts over.
        fs::remove(transfer.part, ignored);
        error = "size or md5 does not match the manifest";
        return Fetch::Failed;
    }
    return Fetch::Done;
}

// Runs one request and sorts out how it ended. Done means the transfer went through and the part
// is closed; whether the content is right is for fetchAsset() to check.
PackageUpdateJob::Fetch PackageUpdateJob::transferAsset(const std::string& path, FileTransfer& transfer,
                                                        std::string& error) {
    CurlTransfer curl;
    const std::string url =
        input_.remoteManifest->getPackageUrl() + (curl.handle() ? escapePath(curl.handle(), path) : path);
    if (!curl.target(url, input_.settings.timeouts, error)) {
        error = url + ": " + error;
        return Fetch::Failed;
    }
    CURL* easy = curl.handle();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    ProgressWatch watch(input_.settings.timeouts);
    watch.attachTo(easy);
    // Points to a local object, which is enough because the callbacks run while perform() does.
    transfer.watch = &watch;
    // With 400 bytes kept, "400-" asks for everything from byte 400 on. Without a part no range is
    // sent.
    const std::string range = std::to_string(transfer.offset) + "-";
    if (transfer.offset > 0) curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writePart);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, receiveBufferBytes);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, reportFileProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    const TransferOutcome outcome = runner_.perform(easy, watch);
    // An empty file has no body to open the part with.
    if (outcome.end == TransferOutcome::End::Finished && outcome.result == CURLE_OK && !transfer.partFile.isOpen() &&
        transfer.status == 200)
        openPart(transfer);
    // Closing can bring up a write error that had not shown before. An earlier error is kept, as
    // it is the first cause.
    if (transfer.partFile.isOpen() && !transfer.partFile.close() && transfer.writeError == 0)
        transfer.writeError = transfer.partFile.errorNumber();

    std::error_code ignored;
    // From here the causes run from the particular to the general, since an abort by a callback
    // also appears as a libcurl error. A cancel leaves the part for the next run.
    if (outcome.end == TransferOutcome::End::Cancelled) return Fetch::Cancelled;
    if (transfer.writeError != 0) {
        error = "cannot write " + transfer.part.string() + ": " + std::strerror(transfer.writeError);
        return isDiskFull(transfer.writeError) ? Fetch::DiskFull : Fetch::Failed;
    }
    if (outcome.end == TransferOutcome::End::Stalled) {
        // The part stays, and the next attempt goes on from where the server fell silent.
        error = url + ": " + watch.describe();
        return Fetch::Failed;
    }
    // In these three cases the part does not fit what the server has; 416 means the requested
    // range lies outside its file. Keeping the part would bring the same failure each time, so the
    // next attempt starts at byte 0.
    if (transfer.wrongRange || transfer.tooLarge || transfer.status == 416) {
        fs::remove(transfer.part, ignored);
        error = url + (transfer.tooLarge ? ": larger than the manifest says" : ": the server sent another range");
        return Fetch::Failed;
    }
    // No status at all: the server was never reached, and the transfer error says why.
    if (transfer.status != 0 && (transfer.status < 200 || transfer.status > 299)) {
        error =
            url + ": HTTP status " + std::to_string(transfer.status) +
            (transfer.errorBodyCut ? ", its body cut off at " + std::to_string(transfer.maxErrorBodyBytes) + " bytes"
                                   : std::string{});
        return Fetch::Failed;
    }
    // Reached for a lost or refused connection. What arrived before the break is kept and resumed.
    if (outcome.result != CURLE_OK) {
        error = url + ": " + describeTransferError(outcome.result, errorBuffer);
        return Fetch::Failed;
    }
    return Fetch::Done;
}

// Builds the version in the staging folder and moves it into storage as the last step, so a
// failure on the way leaves the version in use untouched.
AssetDownloadEvent PackageUpdateJob::install() {
    if (std::optional<AssetDownloadEvent> ending = assembleVersion()) return *ending;
    if (std::optional<AssetDownloadEvent> ending = extractArchives()) return *ending;
    if (std::optional<AssetDownloadEvent> ending = checkStagedVersion()) return *ending;
    const AssetManifest& remote = *input_.remoteManifest;
    // In a repair the plain name belongs to the version in use, so another one is chosen.
    const std::string name =
        PackageStorage(input_.storagePath).unusedFolderNameFor(remote.getVersion(), input_.remoteManifestText);
    std::string error;
    if (!PackageStorage(input_.storagePath).install(input_.stagingPath, name, error))
        return failure(AssetDownloadEventCode::UpdatingError, {}, error);
    std::error_code ignored;
    // Removed after the installation has succeeded: until then a retry needs the parts to avoid
    // downloading again.
    fs::remove_all(input_.partsPath, ignored);
    installedFolder_ = input_.storagePath + name + "/";
    logInfo("package updated to version " + remote.getVersion() + " in " + installedFolder_);
    return makeEvent(AssetDownloadEventCode::UpdateFinished, {}, remote.getVersion());
}

std::optional<AssetDownloadEvent> PackageUpdateJob::assembleVersion() {
    const auto& assets = input_.remoteManifest->getAssets();
    std::error_code ignored;
    fs::create_directories(input_.stagingPath, ignored);
    for (const auto& [path, source] : sources_) {
        // Bundled files are not copied into the version, so a version folder need not hold each
        // file its manifest lists.
        if (source == Source::Application) continue;
        const fs::path from = source == Source::Download ? fs::path(input_.partsPath + assets.at(path).md5)
                                                         : fs::path(currentFolder_ + path);
        std::string error;
        if (!placeFile(from, input_.stagingPath + path, error))
            return failure(AssetDownloadEventCode::UpdatingError, path, error);
    }
    // Written plainly: the whole version goes to disk at once when it is installed.
    const fs::path manifestPath = input_.stagingPath + input_.localManifestPath;
    fs::create_directories(manifestPath.parent_path(), ignored);
    // The text goes in exactly as it was received or stored. The folder name is made from its
    // digest, so writing it in another form would give the same version a different name later.
    std::ofstream manifest(manifestPath, std::ios::binary | std::ios::trunc);
    manifest << input_.remoteManifestText;
    manifest.close();
    // Tested after close(), because buffered text may not reach the file until then.
    if (manifest.fail())
        return failure(AssetDownloadEventCode::UpdatingError, {}, "cannot write " + manifestPath.string());
    return std::nullopt;
}

// Unpacks each staged archive into the folder it lies in: entry "a.png" of "ui/pack.zip" becomes
// "ui/a.png". The archives must already be in the staging folder, so this follows
// assembleVersion().
std::optional<AssetDownloadEvent> PackageUpdateJob::extractArchives() {
    if (std::optional<AssetDownloadEvent> ending = checkRoomForArchives()) return *ending;
    const auto& assets = input_.remoteManifest->getAssets();
    // A map with a single entry, so that overlapsAsset() can guard the manifest's path in the same
    // way as the assets.
    const std::map<std::string, ManifestAsset> manifestFile{{input_.localManifestPath, {}}};
    for (const auto& [path, asset] : assets) {
        // An archive that comes from the application was not staged, so there is nothing here to
        // unpack.
        if (!asset.compressed || sources_.at(path) == Source::Application) continue;
        const fs::path zip = input_.stagingPath + path;
        const std::string folder = fs::path(path).parent_path().string();
        const std::string prefix = folder.empty() ? std::string{} : folder + "/";
        // Keeps an entry from replacing a listed asset, the archive itself or the manifest. Staged
        // assets can be hard links, so writing through one could also change the version in use.
        const auto isReserved = [&](std::string_view entry, bool isFolder) {
            const std::string full = prefix + std::string(entry);
            return overlapsAsset(assets, full, isFolder) || overlapsAsset(manifestFile, full, isFolder);
        };
        std::string error;
        const ExtractResult extracted = ZipExtractor::extract(
            zip.string(), zip.parent_path().string(), input_.settings.maxUnpackedBytesPerZip, isReserved, error);
        if (extracted == ExtractResult::Extracted) continue;
        if (extracted == ExtractResult::Refused) {
            // The archive is bad as served: it is fetched again rather than reused.
            std::error_code ignored;
            // An archive taken from the version in use may have no part; the error is then
            // ignored.
            fs::remove(input_.partsPath + asset.md5, ignored);
            return failure(AssetDownloadEventCode::DecompressError, path, error);
        }
        // The archive is not to blame here, so its part is kept and a retry need not fetch it
        // again.
        return failure(AssetDownloadEventCode::UpdatingError, path, error);
    }
    return std::nullopt;
}

// Judges the archives together and before the first is unpacked, since each might fit alone while
// the sum does not. It picks the same archives as the loop in extractArchives().
std::optional<AssetDownloadEvent> PackageUpdateJob::checkRoomForArchives() const {
    std::vector<std::string> zips;
    for (const auto& [path, asset] : input_.remoteManifest->getAssets())
        if (asset.compressed && sources_.at(path) != Source::Application) zips.push_back(input_.stagingPath + path);
    const ArchiveRoom room = checkArchiveRoom(zips, input_.stagingPath, input_.settings.maxUnpackedBytesPerVersion,
                                              input_.settings.keepFreeBytes);
    // The event code shows where the trouble lies: too much unpacked data is a fault of the
    // package, too little space one of the device.
    switch (room.verdict) {
    case ArchiveRoom::Verdict::Fits:
        break;
    case ArchiveRoom::Verdict::TooLarge:
        return failure(AssetDownloadEventCode::DecompressError, {}, room.reason);
    case ArchiveRoom::Verdict::NoSpace:
        return failure(AssetDownloadEventCode::UpdatingError, {}, room.reason);
    }
    return std::nullopt;
}

} // namespace engine
