/*
 * Derives the account, login and package addresses at each call from two function-local strings,
 * so a new base URL reaches them at once.
 */
#include "game/download/ServerConfig.h"

namespace {

std::string& serverUrl() {
    static std::string url = ServerConfig::DevelopmentServerUrl;
    return url;
}

std::string& packageUrlOverride() {
    static std::string url;
    return url;
}

} // namespace

const std::string& ServerConfig::getServerUrl() { return serverUrl(); }

void ServerConfig::setServerUrl(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    serverUrl() = std::move(url);
}

std::string ServerConfig::getAccountUrl() { return serverUrl() + "/api/account/"; }

std::string ServerConfig::getLoginUrl() { return serverUrl() + "/api/login/"; }

std::string ServerConfig::getPackageUrl() {
    if (!packageUrlOverride().empty()) return packageUrlOverride();
    return serverUrl() + "/package/";
}

void ServerConfig::setPackageUrl(std::string url) {
    // Empty input gets no slash, since emptiness selects the default in getPackageUrl().
    if (!url.empty() && url.back() != '/') url.push_back('/');
    packageUrlOverride() = std::move(url);
}
