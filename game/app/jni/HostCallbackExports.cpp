// The host's native callbacks, exported under the JNI names of the host
// package. Each one hands its arguments to the handler the game set in
// engine::HostCallbacks for that class and method (sharing and ads set
// theirs when they are built).

#include "engine/host/jni/JniExport.h"
#include "game/app/HostClasses.h"

POMELINE_HOST_CALLBACK(share_Twitter, host_class::kTwitter, success)
POMELINE_HOST_CALLBACK(share_Twitter, host_class::kTwitter, cancelled)
POMELINE_HOST_CALLBACK(share_Twitter, host_class::kTwitter, fail)
POMELINE_HOST_CALLBACK(share_Facebook, host_class::kFacebookShare, success)
POMELINE_HOST_CALLBACK(share_Facebook, host_class::kFacebookShare, cancelled)
POMELINE_HOST_CALLBACK(share_Facebook, host_class::kFacebookShare, fail)
POMELINE_HOST_CALLBACK(share_Image, host_class::kImage, success)
POMELINE_HOST_CALLBACK(share_Image, host_class::kImage, fail)

POMELINE_HOST_CALLBACK_INT(ads_AdMob, host_class::kAdMob, onAdLoaded)
POMELINE_HOST_CALLBACK_INT(ads_AdMob, host_class::kAdMob, onAdFailedToLoad)
POMELINE_HOST_CALLBACK(ads_AdMob, host_class::kAdMob, onAdOpened)
POMELINE_HOST_CALLBACK(ads_AdMob, host_class::kAdMob, onAdClosed)
POMELINE_HOST_CALLBACK(ads_AdMob, host_class::kAdMob, onAdLeftApplication)
POMELINE_HOST_CALLBACK_INT(ads_Facebook, host_class::kFacebookAds, onAdLoaded)
POMELINE_HOST_CALLBACK_INT(ads_Facebook, host_class::kFacebookAds, onError)
POMELINE_HOST_CALLBACK(ads_Facebook, host_class::kFacebookAds, onAdClicked)
POMELINE_HOST_CALLBACK_INT(ads_AppLovin, host_class::kAppLovin, onAdLoaded)
POMELINE_HOST_CALLBACK_INT(ads_AppLovin, host_class::kAppLovin, onError)
POMELINE_HOST_CALLBACK_INT(ads_Nend, host_class::kNend, onReceiveAd)
POMELINE_HOST_CALLBACK(ads_Nend, host_class::kNend, onFailedToReceiveAd)
POMELINE_HOST_CALLBACK(ads_Nend, host_class::kNend, onClick)
POMELINE_HOST_CALLBACK(ads_Nend, host_class::kNend, onDismissScreen)
POMELINE_HOST_CALLBACK(ads_AdMobVideo, host_class::kAdMobVideo, afterPlayVideo)
