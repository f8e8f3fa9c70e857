/*
 * Drives one package update from entering the scene to the tap that leaves it. onEnter() starts
 * it, and from then on the downloader's events reach onDownloadEvent(), which moves the progress
 * display, schedules a quiet retry, asks the player, or opens the screen for the tap. The count of
 * failed updates is shared by the whole process, while the downloader belongs to the scene and is
 * replaced whole when the player asks for a retry.
 */
#include "game/download/DownloadScene.h"

#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/host/Device.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/NodeLookup.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/LanguageManager.h"
#include "game/app/ScreenFlow.h"
#include "game/app/ServerConfig.h"
#include "game/download/DownloadConfig.h"
#include "game/download/PackageContentCheck.h"
#include "game/download/PackageSearchPaths.h"
#include "game/state/DataManager.h"

namespace cfg = download_config;

namespace {

// Lives outside the scene, so a new DownloadScene goes on counting where the last one stopped.
// Success, giving up and a retry by the player each set it back to 0.
int& retryCount() {
    static int count = 0;
    return count;
}

/// Looked up once per process, the first time a download starts.
struct FailureTexts {
    std::string message;
    std::string title;
    std::string retry;
};
const FailureTexts& failureTexts() {
    static const FailureTexts texts{LanguageManager::getString(cfg::kFailureMessageKey),
                                    LanguageManager::getString(cfg::kFailureTitleKey),
                                    LanguageManager::getString(cfg::kRetryButtonKey)};
    return texts;
}

/// Where the tap leads: the opening chapter, the interrupted chapter or the room.
void enterGame() {
    DataManager& data = DataManager::getInstance();
    // Experience 0 counts as a new player whatever the story flag says. With experience 50, the
    // flag alone decides between chapter and room.
    if (data.getExp() == 0 || data.getInStory()) {
        screenFlow().downloadToChapter();
        return;
    }
    screenFlow().downloadToRoom();
}

} // namespace

int DownloadScene::getRetryCount() { return retryCount(); }
void DownloadScene::resetRetryCount() { retryCount() = 0; }

engine::Scene* DownloadScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    // When the layer cannot be built the caller still gets a scene, only an empty one.
    if (DownloadScene* layer = create()) scene->addChild(layer);
    return scene;
}

DownloadScene* DownloadScene::create() {
    auto* layer = new DownloadScene();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    // The caller does not own the result; adding it to a parent, as createScene() does, keeps it
    // alive.
    layer->autorelease();
    return layer;
}

DownloadScene::~DownloadScene() {
    if (downloader_) downloader_->cancel();
    // The ending event of a cancelled update comes on a later frame; it must not reach a scene that is gone.
    engine::EventDispatcher::getInstance().removeEventListenersForOwner(this);
}

bool DownloadScene::init() {
    if (!Layer::init()) return false;
    engine::Node* view = engine::LayoutLoader::createNode(cfg::kLoadSceneLayout);
    // getMainView() finds the layout by this name, and startDownload() looks for the label and the
    // bar under it.
    view->setName(std::string(cfg::kMainViewName));
    addChild(view);

    // Kept in a member because onSucceeded() switches this same running timeline from "load" to
    // "comp".
    downloadTimeline_ = engine::LayoutLoader::createTimeline(cfg::kDownloadNodeLayout);
    downloadTimeline_->play(cfg::kLoadAnimation, true);
    runAction(downloadTimeline_);
    engine::Timeline* chara = engine::LayoutLoader::createTimeline(cfg::kDownloadCharaLayout);
    chara->gotoFrameAndPlay(0, true);
    runAction(chara);

    visibleSize_ = engine::Director::getInstance().getVisibleSize();
    tapCatcher_ = engine::Layout::create();
    tapCatcher_->setContentSize(visibleSize_);
    // Taps stay off until onSucceeded() turns them on, so the game cannot be entered while the
    // package is still changing.
    tapCatcher_->setTouchEnabled(false);
    tapCatcher_->addTouchEventListener([this](engine::Widget*, engine::TouchEventType type) {
        if (type == engine::TouchEventType::Ended) leave();
    });
    view->addChild(tapCatcher_, cfg::kCatcherZOrder);
    return true;
}

engine::Node* DownloadScene::getMainView() const { return getChildByName(cfg::kMainViewName); }

void DownloadScene::onEnter() {
    Layer::onEnter();
    CustomAudioManager& audio = CustomAudioManager::getInstance();
    audio.play(audio_channels::kVoice, cfg::kTitleVoice);
    startDownload();
    engine::Analytics::get().logEvent("DOWNLOAD", "Start", "", 0);
    scheduleOnce([](float) { CustomAudioManager::getInstance().play(audio_channels::kVoice, cfg::kSecondVoice); },
                 cfg::kSecondVoiceDelay, "secondVoice");
}

void DownloadScene::onExit() {
    // A scene that goes away mid-update stops the transfer; the files so far are kept.
    if (downloader_) downloader_->cancel();
    Layer::onExit();
}

void DownloadScene::startDownload() {
    // A second entry (a scene pushed over this one that pops) keeps the update it has.
    if (downloader_) return;
    const std::string storagePath =
        engine::FileUtils::getInstance().getWritablePath() + std::string(cfg::kStorageFolder);
    // Called for its effect: the texts are fixed here, before a finished update can change the
    // search paths.
    failureTexts();
    downloader_.reset(engine::AssetDownloader::create(std::string(cfg::kLocalManifest), storagePath,
                                                      package_content_check::downloaderSettings()));
    downloader_->setPackageUrl(ServerConfig::getPackageUrl());

    engine::Node* view = getMainView();
    // Either lookup may find nothing, so each later use of the label and the bar checks for null.
    progressLabel_ = engine::find<engine::Text>(view, cfg::kProgressLabelName);
    progressBar_ = engine::find<engine::LoadingBar>(view, cfg::kProgressBarName);
    if (progressBar_) progressBar_->setPercent(0);

    if (!downloader_->isLocalManifestLoaded()) {
        engine::logWarning("Download: the local manifest " + std::string(cfg::kLocalManifest) +
                           " cannot be loaded; the package is not updated");
        return;
    }
    // Added before update() so that no event is missed, and with this scene as owner, which is how
    // the destructor removes it.
    downloader_->addEventListener([this](const engine::AssetDownloadEvent& event) { onDownloadEvent(event); }, this);
    downloader_->update();
}

void DownloadScene::onDownloadEvent(const engine::AssetDownloadEvent& event) {
    using Code = engine::AssetDownloadEventCode;
    switch (event.code) {
    case Code::AlreadyUpToDate:
    case Code::UpdateFinished:
        onSucceeded();
        break;
    case Code::Progress:
        onProgress(event);
        break;
    // Here only some files are lacking, so they alone are fetched again. The errors below leave
    // nothing to resume, and the player is asked to start over.
    case Code::UpdateFailed:
        onUpdateFailed();
        break;
    case Code::NoLocalManifest:
    case Code::ManifestDownloadFailed:
    case Code::ManifestParseFailed:
    case Code::UpdatingError:
    case Code::DecompressError:
        engine::logWarning("Download: " + event.message);
        showFailure();
        break;
    case Code::NewVersionFound:
    case Code::AssetUpdated:
    // The scene cancels updates itself, on exit and before a restart, so this must not count as a
    // failure.
    case Code::Cancelled:
        break;
    }
}

void DownloadScene::onSucceeded() {
    retryCount() = 0;
    // Needs the package path of the version just finished, so it runs only after success and
    // before the tap can load any game content.
    package_search_paths::useLanguageFolder(downloader_->getPackagePath(), engine::Device::isJapanese());
    tapCatcher_->setTouchEnabled(true);
    if (progressLabel_) progressLabel_->setString("100%");
    if (progressBar_) progressBar_->setPercent(100);
    downloadTimeline_->play(cfg::kCompleteAnimation, true);
    engine::Analytics::get().logEvent("DOWNLOAD", "Finished", "", 0);
    // Only a player whose tutorial number is still 0 gets the interstitial, 0.4 s after success.
    if (DataManager::getInstance().getTutorialNum() == 0)
        scheduleOnce([](float) { screenFlow().showMakerInterstitial(); }, cfg::kInterstitialDelay, "makerInterstitial");
}

void DownloadScene::onProgress(const engine::AssetDownloadEvent& event) {
    // While the version or manifest file is loading, the label stays blank, but the bar still
    // moves.
    const bool manifestFile = event.assetId == engine::AssetDownloader::VersionFileId ||
                              event.assetId == engine::AssetDownloader::ManifestFileId;
    if (progressLabel_) {
        char text[16];
        // The cast cuts the fraction off: 99.9 shows as "99%".
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(event.percent));
        progressLabel_->setString(manifestFile ? std::string() : std::string(text));
    }
    if (progressBar_) progressBar_->setPercent(event.percent);
}

void DownloadScene::onUpdateFailed() {
    int& count = retryCount();
    ++count;
    // Failures 1 to 4 pass this check; the fifth makes the count 5, which resets it and shows the
    // dialog, so the next round has all its retries again.
    if (count > cfg::kMaxRetries) {
        count = 0;
        showFailure();
        return;
    }
    // The count is 1 to 4 here, so the shift is 0 to 3: the first failure waits 1.0 * 1 = 1 s, the
    // fourth 1.0 * 8 = 8 s.
    const float delay = cfg::kFirstRetryDelay * static_cast<float>(1 << (count - 1));
    scheduleOnce(
        [this](float) {
            if (downloader_) downloader_->downloadFailedAssets();
        },
        delay, "retryFailedAssets");
}

void DownloadScene::showFailure() {
    const FailureTexts& texts = failureTexts();
    engine::MessageBoxRequest request{texts.message, texts.title, {texts.retry}, 0, 0, {}};
    // The dialog sits on the same scene; the reference keeps this layer whole until it answers.
    request.answered = [self = engine::RefPtr<DownloadScene>(this)](std::size_t) {
        // An answer that comes after the scene has left the stage starts nothing.
        if (self->isRunning()) self->retryDownload();
    };
    engine::MessageBox::ask(std::move(request));
}

void DownloadScene::retryDownload() {
    retryCount() = 0;
    if (downloader_) downloader_->cancel();
    // startDownload() returns at once while a downloader is held, so the old one must be let go
    // first.
    downloader_.reset();
    startDownload();
}

void DownloadScene::leave() {
    // A second tap must not start a second transition; the flag is not cleared again, so a scene
    // leaves once.
    if (leaving_) return;
    leaving_ = true;
    tapCatcher_->setTouchEnabled(false);
    enterGame();
}
