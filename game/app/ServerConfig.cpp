/*
 * Builds the server's addresses on each call from one stored base URL, so a change of it reaches
 * the next request for an address.
 */
#include "game/app/ServerConfig.h"

#include "config/BuildConfiguration.h"

namespace {

std::string& serverUrl() {
    static std::string url(build_config::kServerUrl);
    return url;
}

std::string& packageUrlOverride() {
    static std::string url;
    return url;
}

} // namespace

const std::string& ServerConfig::getServerUrl() { return serverUrl(); }

void ServerConfig::setServerUrl(std::string url) {
    // Drops every trailing slash, since the paths appended later begin with one.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    serverUrl() = std::move(url);
}

std::string ServerConfig::getAccountUrl() { return serverUrl() + "/api/account/"; }

std::string ServerConfig::getLoginUrl() { return serverUrl() + "/api/login/"; }

std::string ServerConfig::getPackageUrl() {
    if (!packageUrlOverride().empty()) return packageUrlOverride();
    const std::string_view path = build_config::kPackageManifestPath;
    // A full https address stands alone; a path such as "/package/" is joined to the base URL.
    if (path.starts_with("https://")) return std::string(path);
    return serverUrl() + std::string(path);
}

void ServerConfig::setPackageUrl(std::string url) {
    // Empty stays empty, which clears the override.
    if (!url.empty() && url.back() != '/') url.push_back('/');
    packageUrlOverride() = std::move(url);
}
