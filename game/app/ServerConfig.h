#pragma once
// The game server's addresses: one configuration place for the account API
// and the resource package's manifests. The default is the build's
// configuration (config/pomeline.json): the local development server
// (tools/devserver, 127.0.0.1:8765) in a development build, the release
// server in a release build. The desktop runtime's --server-url and a Java
// host's AppActivity.nativeSetServerUrl replace it for development; it must
// be https outside loopback (the HTTP client refuses anything else).

#include <string>

#include "config/BuildConfiguration.h"

class ServerConfig {
public:
    /// The development server started by tools/devserver with its default port.
    static constexpr const char* DevelopmentServerUrl = build_config::kDevelopmentServerUrl.data();

    /// Base URL without a trailing slash ("https://game.example").
    static const std::string& getServerUrl();
    /// Replaces the base URL; a trailing '/' is dropped. The package URL follows
    /// it unless one was set of its own.
    static void setServerUrl(std::string url);

    /// Base URL + "/api/account/".
    static std::string getAccountUrl();
    /// Base URL + "/api/login/".
    static std::string getLoginUrl();

    /// Where the resource package's manifests live, ending with '/': base URL + the configured
    /// manifest path ("/package/") by default. The assets come from the package URL the manifests name.
    static std::string getPackageUrl();
    /// Serves the package from elsewhere (a CDN); empty returns to the default.
    static void setPackageUrl(std::string url);
};
