/*
 * Runs package updates on a worker thread and tells their events on the main thread. startJob
 * gathers the input, starts the worker and marks the downloader busy; the worker posts its events
 * to MainThreadQueue, with progress going through a mutex-guarded mailbox that merges it. The
 * ending comes back to finishJob, which updates the manifests, the package folder and the search
 * paths before listeners hear of it. One run is active at a time, and its thread is joined before
 * the next run starts or the downloader is destroyed.
 */
#include "engine/platform/network/AssetDownloader.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/network/PackageStorage.h"
#include "engine/platform/network/PackageUpdateJob.h"

namespace engine {
namespace {

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

std::string readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return {};
    std::ostringstream content;
    content << stream.rdbuf();
    return std::move(content).str();
}

std::optional<AssetManifest> parseManifest(const std::string& text, const std::string& where) {
    // readFile gives empty text both for a file it cannot open and for an empty one, so neither is
    // logged here; only text that does not parse is.
    if (text.empty()) return std::nullopt;
    std::string error;
    std::optional<AssetManifest> manifest = AssetManifest::parse(text, error);
    if (!manifest) logError("manifest " + where + " is unusable: " + error);
    return manifest;
}

// Progress events wait here so the main thread gets at most one per frame for
// each stage (version file, manifest, package), always the latest figures.
class ProgressMailbox {
public:
    /// Worker thread: true when the caller must post a delivery task.
    bool store(AssetDownloadEvent event) {
        std::lock_guard lock(mutex_);
        // Only the newest entry is compared, so the stages keep their order of arrival: version 10
        // %, version 60 %, then package 5 % leaves version 60 % followed by package 5 %.
        if (!pending_.empty() && stageOf(pending_.back()) == stageOf(event)) {
            pending_.back() = std::move(event);
        } else {
            pending_.push_back(std::move(event));
        }
        // exchange returns the old flag: the first store after a take() gets true and posts a
        // task, and later ones rely on that task to collect their figures too.
        return !std::exchange(posted_, true);
    }
    /// Main thread.
    std::vector<AssetDownloadEvent> take() {
        std::lock_guard lock(mutex_);
        // The flag is cleared under the same lock that empties the list, so an event stored just
        // afterwards posts a task of its own and is not left waiting.
        posted_ = false;
        return std::exchange(pending_, {});
    }

private:
    static int stageOf(const AssetDownloadEvent& event) {
        if (event.assetId == AssetDownloader::VersionFileId) return 0;
        if (event.assetId == AssetDownloader::ManifestFileId) return 1;
        return 2;
    }

    std::mutex mutex_;
    std::vector<AssetDownloadEvent> pending_;
    bool posted_ = false;
};

// Makes each downloader's event name unique, so its listeners do not hear the events of another
// one.
std::atomic<std::uint64_t> nextDownloaderNumber{1};

} // namespace

// Shared by the downloader, the worker and the ending task, so the mailbox and the work outlive
// whichever of them lets go first.
struct AssetDownloader::Job {
    std::unique_ptr<PackageUpdateJob> work;
    ProgressMailbox progress;
};

AssetDownloader* AssetDownloader::create(std::string localManifestPath, std::string storagePath,
                                         AssetDownloaderSettings settings) {
    auto* downloader = new AssetDownloader(std::move(localManifestPath), std::move(storagePath), settings);
    downloader->autorelease();
    return downloader;
}

AssetDownloader::AssetDownloader(std::string localManifestPath, std::string storagePath,
                                 AssetDownloaderSettings settings)
    : localManifestPath_(std::move(localManifestPath)), storagePath_(withTrailingSlash(std::move(storagePath))),
      settings_(settings), eventName_("engine.AssetDownloader." + std::to_string(nextDownloaderNumber++)) {
    loadLocalManifest();
}

AssetDownloader::~AssetDownloader() {
    // Destroying a std::thread that is still joinable terminates the program, so the worker is
    // waited for here.
    if (thread_ && thread_->joinable()) thread_->join();
    EventDispatcher::getInstance().removeCustomEventListeners(eventName_);
}

// Loads the stored and the bundled manifest and picks the one in use. Versions compare as numbers,
// so a bundled 1.10 beats a stored 1.9; on a tie the stored one wins. An empty packagePath_
// afterwards means that no stored package is in use.
void AssetDownloader::loadLocalManifest() {
    packagePath_ = PackageStorage(storagePath_).currentFolder();
    const std::string storedPath = packagePath_.empty() ? std::string{} : packagePath_ + localManifestPath_;
    storedManifest_ = storedPath.empty() ? std::nullopt : parseManifest(readFile(storedPath), storedPath);
    if (!storedManifest_) packagePath_.clear();
    const std::string bundledPath = FileUtils::getInstance().fullPathForFilename(localManifestPath_);
    // The lookup can land on the stored file itself, for instance when its folder is among the
    // search paths; that file must not count as the bundled manifest as well.
    bundledManifest_ = bundledPath.empty() || bundledPath == storedPath
                           ? std::nullopt
                           : parseManifest(readFile(bundledPath), bundledPath);
    // An application update may bring a newer bundled package than the stored one.
    usingStoredManifest_ =
        storedManifest_ && (!bundledManifest_ || AssetManifest::compareVersions(storedManifest_->getVersion(),
                                                                                bundledManifest_->getVersion()) >= 0);
    localManifest_ = usingStoredManifest_ ? storedManifest_ : bundledManifest_;
    if (!usingStoredManifest_) packagePath_.clear();
    if (!localManifest_) logError("no usable local manifest " + localManifestPath_);
}

ListenerId AssetDownloader::addEventListener(AssetDownloadListener listener, const void* owner) {
    return EventDispatcher::getInstance().addCustomEventListener(
        eventName_,
        [listener = std::move(listener)](const CustomEvent& event) {
            listener(*static_cast<const AssetDownloadEvent*>(event.userData));
        },
        owner);
}

// Listeners get a pointer to this local copy, so one that needs the event after its callback
// returns has to copy it.
void AssetDownloader::dispatch(AssetDownloadEvent event) {
    event.downloader = this;
    EventDispatcher::getInstance().dispatchCustomEvent(eventName_, &event);
}

void AssetDownloader::update() { startJob(JobKind::FullUpdate); }

void AssetDownloader::downloadFailedAssets() { startJob(JobKind::RetryFailed); }

void AssetDownloader::startJob(JobKind kind) {
    if (busy_) {
        logWarning("asset downloader " + localManifestPath_ + " is already updating");
        return;
    }
    if (!localManifest_) {
        // Told on the next frame, like every other ending.
        MainThreadQueue::getInstance().post([self = RefPtr<AssetDownloader>(this)] {
            self->dispatch({.code = AssetDownloadEventCode::NoLocalManifest,
                            .assetId = {},
                            .percent = 0,
                            .message = "no local manifest " + self->localManifestPath_,
                            .downloader = self.get()});
        });
        return;
    }
    // The substr calls drop the trailing slash, so the work folders become siblings of the storage
    // folder, not children: "data/pkg/" gives "data/pkg.staging/" and "data/pkg.parts/".
    PackageUpdateInput input{.kind =
                                 kind == JobKind::FullUpdate ? PackageUpdateKind::Full : PackageUpdateKind::RetryFailed,
                             .localManifest = *localManifest_,
                             .bundledManifest = bundledManifest_,
                             .storedManifest = storedManifest_,
                             .storagePath = storagePath_,
                             .stagingPath = storagePath_.substr(0, storagePath_.size() - 1) + ".staging/",
                             .partsPath = storagePath_.substr(0, storagePath_.size() - 1) + ".parts/",
                             .localManifestPath = localManifestPath_,
                             .packageUrlOverride = packageUrlOverride_,
                             .settings = settings_,
                             .remoteManifest = std::nullopt,
                             .remoteManifestText = {}};
    if (kind == JobKind::RetryFailed) {
        if (!lastJob_ || !lastJob_->work->getRemoteManifest()) {
            // No unfinished remote manifest in hand: a retry is a whole update.
            input.kind = PackageUpdateKind::Full;
        } else {
            input.remoteManifest = lastJob_->work->getRemoteManifest();
            input.remoteManifestText = lastJob_->work->getRemoteManifestText();
        }
    }
    // busy_ is cleared only by the ending task, which the worker posts as its last step, so this
    // join hardly waits. It is still needed, because thread_ is about to be replaced and a
    // joinable thread may not be destroyed.
    if (thread_ && thread_->joinable()) thread_->join();
    auto job = std::make_shared<Job>();
    // The callbacks are handed to the job's own work, so capturing the shared_ptr there could make
    // the job own itself and never be freed. The plain pointer holds because the ending task,
    // posted after theirs, keeps the job alive.
    Job* rawJob = job.get();
    // Events are posted from the worker, before its ending: `this` is alive when they run.
    auto post = [this](AssetDownloadEvent event) {
        MainThreadQueue::getInstance().post([this, event = std::move(event)]() mutable { dispatch(std::move(event)); });
    };
    auto postProgress = [this, rawJob](AssetDownloadEvent event) {
        // False means a delivery task is already queued and will pick up these figures.
        if (!rawJob->progress.store(std::move(event))) return;
        MainThreadQueue::getInstance().post([this, rawJob] {
            for (AssetDownloadEvent& pending : rawJob->progress.take())
                dispatch(std::move(pending));
        });
    };
    job->work = std::make_unique<PackageUpdateJob>(std::move(input), post, postProgress);
    busy_ = true;
    runningJob_ = job;
    // The work keeps its downloader alive until its ending has been told. The reference is the
    // worker's, then the ending task's: a program that ends before that task runs drops the task
    // and with it the downloader and its job, which would otherwise hold each other forever.
    thread_ = std::make_unique<std::thread>([self = RefPtr<AssetDownloader>(this), job]() mutable {
        AssetDownloadEvent ending = job->work->run();
        // The reference is moved, not copied, so the worker is left with none. Were the last one
        // released on the worker, the destructor would run there and try to join its own thread.
        MainThreadQueue::getInstance().post([self = std::move(self), job, ending = std::move(ending)]() mutable {
            self->finishJob(job, std::move(ending));
        });
    });
}

void AssetDownloader::cancel() {
    // This only asks the work to stop: busy_ stays set until the ending event arrives through
    // finishJob.
    if (runningJob_) runningJob_->work->cancel();
}

// Runs on the main thread as the last task of a run. All members are brought up to date before the
// ending is dispatched, so a listener sees the new state and may start another run from its
// callback.
void AssetDownloader::finishJob(const std::shared_ptr<Job>& job, AssetDownloadEvent ending) {
    // An installed version leaves nothing to retry.
    lastJob_ = ending.code == AssetDownloadEventCode::UpdateFinished ? nullptr : job;
    runningJob_ = nullptr;
    busy_ = false;
    failedAssets_ = job->work->getFailedAssets();
    FileUtils& files = FileUtils::getInstance();
    if (ending.code == AssetDownloadEventCode::UpdateFinished) {
        // The replaced version's folder leaves the search paths in the same step.
        if (!packagePath_.empty()) files.removeSearchPath(packagePath_);
        // Set only after the old folder has left the search paths, since packagePath_ is the only
        // record of it here.
        packagePath_ = job->work->getInstalledFolder();
        // The manifest just installed becomes the local one, so the next update() compares the
        // remote version with it.
        localManifest_ = job->work->getRemoteManifest();
        storedManifest_ = localManifest_;
        usingStoredManifest_ = true;
        failedAssets_.clear();
    }
    // AlreadyUpToDate with the bundled package adds no search path, because packagePath_ is empty
    // then.
    const bool stored = ending.code == AssetDownloadEventCode::UpdateFinished ||
                        (ending.code == AssetDownloadEventCode::AlreadyUpToDate && usingStoredManifest_);
    if (stored) files.addSearchPath(packagePath_, true);
    dispatch(std::move(ending));
}

} // namespace engine
