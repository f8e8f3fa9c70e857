#pragma once
// The calls the shell and the download scene make into the advertising and
// sharing subsystems: one function each, in one place. A call whose service
// is not built yet logs one line saying it did nothing. Main thread only.

namespace pending_services {

/// The ads module of the plug-in kit, initialised once at launch.
void initAdsPlugin();
/// NativeLauncher::initFacebook() and NativeLauncher::initTwitter().
void initShareBridges();
/// ZumbraAdModule::getInstance()->incrementCount("LAUNCH").
void countLaunch();
/// ZumbraAdModule::getInstance()->saveCount(), when the app leaves the foreground.
void saveAdCounts();
/// plugin::ZumbraInterstitialModule::showInterstitialView(), after the download.
void showMakerInterstitial();

} // namespace pending_services
