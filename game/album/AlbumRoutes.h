#pragma once
// Where the album, the character popup, the settings and the shared popups
// reach services of subsystems that are built elsewhere: sharing, the
// maker's ad module, the special scene and the room. One route each, set in
// AlbumRoutes::defaults(), so the screens never include those subsystems.
// Tests replace routes to watch what the screens ask for
// (AlbumRoutes::get() = ...; restore with defaults()). Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

struct AlbumRoutes {
    // Screens.
    /// A new main room (the settings' and the album's back buttons).
    std::function<engine::Scene*()> newRoom;
    /// A special scene in `mode` ("SPECIAL", "ALBUM") playing `file`; null when there is none.
    std::function<engine::Scene*(const std::string& mode, const std::string& file)> specialScene;

    // Sharing.
    /// Shares `text` of `kind` ("VOICE", "SCENE") on Twitter for `popup`; on success the
    /// sharing side posts "TweetVoiceComplete" / "TweetSceneComplete".
    std::function<void(engine::Node* popup, const std::string& text, std::string_view kind)> tweetText;
    /// Saves the picture at `path` to the device; the sharing side shows the result.
    std::function<void(const std::string& path)> saveImage;

    // The maker's ad module.
    /// The self-ad node (null when there is none).
    std::function<engine::Node*()> createSelfAd;
    std::function<void()> showSelfAd;
    std::function<void()> hideSelfAd;
    std::function<void(std::string_view kind)> incrementCount;
    std::function<void()> showVideo;

    /// The routes in use.
    static AlbumRoutes& get();
    /// The routes the game starts with.
    static AlbumRoutes defaults();

    /// Shorthands that tolerate an empty route.
    static engine::Scene* createRoom();
    /// Pushes the special scene through a fade in white; false when there is none.
    static bool pushSpecialScene(const std::string& mode, const std::string& file);
    static void tweet(engine::Node* popup, const std::string& text, std::string_view kind);
    static void save(const std::string& path);
    static engine::Node* selfAd();
    static void showAd();
    static void hideAd();
    static void countPacing(std::string_view kind);
    static void startVideo();
};
