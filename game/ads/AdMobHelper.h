#pragma once
// The native side of the host's rewarded videos (AdMobVideo): whether one
// is ready, starting one on the first of three video networks that has
// one, and the callback run when the host reports a video watched to its
// end. Process-wide singleton; building it asks the host to prepare videos.

#include <functional>

class AdMobHelper {
public:
    static AdMobHelper& getInstance();

    /// Whether the host has a video ready; false without the host method.
    static bool hasVideo();
    /// Keeps `callback` (replacing the previous one), then tries AdMob, AppLovin and
    /// Unity Ads in turn; true when one started a video.
    static bool showVideo(std::function<void()> callback);
    /// Runs the kept callback, if any (the host's afterPlayVideo). The callback stays.
    static void afterPlayVideo();

private:
    friend class AdsTesting;
    AdMobHelper();

    std::function<void()> callback_;
};
