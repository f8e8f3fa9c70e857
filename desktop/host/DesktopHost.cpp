/*
 * Sets up the desktop's replacement for a phone's platform side. installDesktopHost settles the
 * language, registers the activity, notifications, sharing and ads on a new bridge, installs that
 * bridge for the engine and finally directs analytics to a JSON Lines sink.
 */
#include "desktop/host/DesktopHost.h"

#include "desktop/host/DesktopNotifications.h"
#include "desktop/host/JsonLinesAnalytics.h"
#include "engine/host/Device.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/FileUtils.h"
#include "game/app/HostClasses.h"

namespace desktop {
namespace {

// The lambda keeps its own copy, so the game is given the language chosen at installation.
void registerActivity(engine::InProcessHostBridge& bridge, std::string language) {
    bridge.registerStaticMethod(std::string(host_class::kAppActivity), "getCurrentLanguage", "()Ljava/lang/String;",
                                [language](auto) { return engine::HostValue(language); });
}

} // namespace

std::string desktopLanguageCode(const DesktopHostOptions& options) {
    // A language set in the options wins over the device's locale.
    if (!options.language.empty()) return options.language;
    return engine::Device::getLocaleLanguageCode();
}

std::shared_ptr<engine::InProcessHostBridge> installDesktopHost(const DesktopHostOptions& options) {
    auto bridge = std::make_shared<engine::InProcessHostBridge>();
    const std::string language = desktopLanguageCode(options);
    // The engine and the host agree on the language, as on a phone.
    engine::Device::setLanguageCode(language);
    registerActivity(*bridge, language);
    // options.output is dereferenced without a check, so it must be set before the host is
    // installed.
    DesktopNotifications::registerOn(*bridge, std::make_shared<DesktopNotifications>(*options.output));
    DesktopSharingOptions sharing;
    sharing.sharesDirectory = engine::FileUtils::getInstance().getWritablePath() + "shares/";
    sharing.picturesDirectory = options.picturesDirectory;
    sharing.answer = options.shareAnswer;
    sharing.ask = &DesktopSharing::askInDialog;
    DesktopSharing::registerOn(*bridge, std::make_shared<DesktopSharing>(std::move(sharing)));
    DesktopAds::registerOn(*bridge, std::make_shared<DesktopAds>(options.ads));
    // Installed after the registrations, so code that reaches the bridge through the engine finds
    // the methods in place.
    engine::HostBridge::install(bridge);

    std::string analyticsPath =
        options.analyticsPath.empty() ? JsonLinesAnalytics::getDefaultPath() : options.analyticsPath;
    engine::Analytics::setSink(std::make_shared<JsonLinesAnalytics>(std::move(analyticsPath)));
    return bridge;
}

} // namespace desktop
