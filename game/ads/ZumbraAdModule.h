#pragma once
// The one object through which the screens reach advertising: interstitial
// pacing with five countdown counters, the maker's self-ad view, rewarded
// videos (a video watched to its end posts "MovieFinishNotification"), and
// the footer and native ad of AdMobManager.
//
// Counters count down on their events ("ALBUM", "TALK", "ITEM", "LAUNCH",
// "STORY"); showInterstitial() resets every counter that is exactly 0 to its
// start and, outside the tutorial, asks for one interstitial when any was due.
// Only the launch counter is stored ("APP_LAUNCH_COUNT", at background).
// Process-wide singleton, built at launch; main thread only.

#include <string>
#include <string_view>

namespace plugin {
class ZumbraAdModule;
}

class ZumbraAdModule {
public:
    static ZumbraAdModule* getInstance();
    virtual ~ZumbraAdModule() = default;

    virtual int getItemCompCnt() const { return ItemCompCnt_; }
    virtual void setItemCompCnt(int value) { ItemCompCnt_ = value; }
    virtual int getAppLaunchCnt() const { return AppLaunchCnt_; }
    virtual void setAppLaunchCnt(int value) { AppLaunchCnt_ = value; }
    virtual int getFromAlbumCnt() const { return FromAlbumCnt_; }
    virtual void setFromAlbumCnt(int value) { FromAlbumCnt_ = value; }
    virtual int getFromTalkCnt() const { return FromTalkCnt_; }
    virtual void setFromTalkCnt(int value) { FromTalkCnt_ = value; }
    virtual int getFromStory() const { return FromStory_; }
    virtual void setFromStory(int value) { FromStory_ = value; }

    /// Counts one event of `key` down; other keys change nothing.
    void incrementCount(std::string_view key);
    /// The pacing check (see above).
    void showInterstitial();
    /// Stores the launch counter.
    void saveCount();
    /// Starts a rewarded video; false when no network started one.
    bool showVideo();
    bool getMovieReady();

    /// A new self-ad view, hidden and loading, remembered; autoreleased (the caller adds it).
    plugin::ZumbraAdModule* createSelfAd();
    void showSelfAd();
    void hideSelfAd();
    /// The view remembered, or null (a view destroyed with its scene is forgotten).
    plugin::ZumbraAdModule* getSelfAd() const { return selfAd_; }
    /// Forgets `gone` when it is the view remembered (it is being destroyed).
    void forgetSelfAd(const plugin::ZumbraAdModule* gone);

    void showBannerBottom();
    void showNativeAd();
    void hideNativeAd();

private:
    friend class AdsTesting;
    ZumbraAdModule();

    int ItemCompCnt_ = 0;
    int AppLaunchCnt_ = 0;
    int FromAlbumCnt_ = 0;
    int FromTalkCnt_ = 0;
    int FromStory_ = 0;
    plugin::ZumbraAdModule* selfAd_ = nullptr;
};
