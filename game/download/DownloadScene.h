#pragma once
// The first scene of the application: brings the resource package up to
// date with the engine's asset downloader while the hero's title voice plays,
// shows the progress, and once the package is current waits for a tap that
// leads into the game (the opening chapter for a new player, the chapter in
// progress, or the room).
//
// A failed update retries only the failed files, silently, up to four times
// in a row with growing pauses (1, 2, 4, 8 s); the fifth failure in a row,
// like any other downloader error, shows the message box, whose one button
// starts the update again from the beginning.
//
// A new version that breaks the content rules is refused like a failed file
// (PackageContentCheck.h), and the version in use stays.
//
// Once the package is current its files come first in the search paths, its
// English folder before them for a player who is not Japanese (see
// PackageSearchPaths.h); until then, and when the update fails, the game
// plays from its installed content alone.
//
// Layouts: "scene/LoadScene.csb" (root named "DownloadScene"; "ProgressLabel"
// text, "ProgressBar" loading bar), "node/DownloadNode.csb" ("load", "comp")
// and "node/DownloadCharaNode.csb" (a looping figure). Main thread only.

#include <string>

#include "engine/base/Ref.h"
#include "engine/layout/Timeline.h"
#include "engine/platform/network/AssetDownloader.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

class DownloadScene : public engine::Layer {
public:
    /// An empty scene with a new DownloadScene as its only child.
    static engine::Scene* createScene();
    /// Autoreleased; null when the layer cannot be built.
    static DownloadScene* create();
    std::string_view getTypeName() const override { return "DownloadScene"; }

    /// The layout root "DownloadScene".
    engine::Node* getMainView() const;
    /// Creates the downloader and starts the update.
    void startDownload();

    engine::AssetDownloader* getDownloader() const { return downloader_.get(); }
    engine::Layout* getTapCatcher() const { return tapCatcher_; }
    engine::Timeline* getDownloadTimeline() const { return downloadTimeline_; }

    /// Failed updates in a row so far in this process.
    static int getRetryCount();
    static void resetRetryCount();

    void onEnter() override;
    void onExit() override;

private:
    DownloadScene() = default;
    ~DownloadScene() override;
    bool init() override;

    void onDownloadEvent(const engine::AssetDownloadEvent& event);
    void onSucceeded();
    void onProgress(const engine::AssetDownloadEvent& event);
    void onUpdateFailed();
    void showFailure();
    void retryDownload();
    void leave();

    engine::RefPtr<engine::AssetDownloader> downloader_;
    engine::Text* progressLabel_ = nullptr;
    engine::LoadingBar* progressBar_ = nullptr;
    engine::Timeline* downloadTimeline_ = nullptr;
    engine::Layout* tapCatcher_ = nullptr;
    engine::Size visibleSize_;
    bool leaving_ = false;
};
