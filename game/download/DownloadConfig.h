#pragma once
// Fixed names and numbers of the download scene.

#include <string_view>

namespace download_config {

inline constexpr std::string_view kLoadSceneLayout = "scene/LoadScene.csb";
inline constexpr std::string_view kMainViewName = "DownloadScene";
inline constexpr std::string_view kDownloadNodeLayout = "node/DownloadNode.csb";
inline constexpr std::string_view kDownloadCharaLayout = "node/DownloadCharaNode.csb";
inline constexpr std::string_view kLoadAnimation = "load";
inline constexpr std::string_view kCompleteAnimation = "comp";
inline constexpr std::string_view kProgressLabelName = "ProgressLabel";
inline constexpr std::string_view kProgressBarName = "ProgressBar";

/// The package manifest shipped with the application and the folder under the writable path.
inline constexpr std::string_view kLocalManifest = "manifests/package.manifest";
inline constexpr std::string_view kStorageFolder = "downloaded";

inline constexpr std::string_view kTitleVoice = "title_01";
inline constexpr std::string_view kSecondVoice = "0002";
inline constexpr float kSecondVoiceDelay = 3.0f;
inline constexpr float kInterstitialDelay = 0.4f;
inline constexpr int kCatcherZOrder = 1000;

/// Failed updates retried in a row before the player is told; the n-th retry
/// waits 2^(n-1) s, so a short network blip does not end in the message box.
inline constexpr int kMaxRetries = 4;
inline constexpr float kFirstRetryDelay = 1.0f;

inline constexpr std::string_view kFailureMessageKey = "messeage_download";
inline constexpr std::string_view kFailureTitleKey = "title_failure_purchase";
inline constexpr std::string_view kRetryButtonKey = "button_retry_download";

} // namespace download_config
