#pragma once
// The game server's addresses: one configuration place for the account API
// and the resource package. The default is the local development server
// (tools/devserver, 127.0.0.1:8765); the desktop runtime's --server-url and
// release builds set the real base URL, which must be https outside loopback
// (the HTTP client refuses anything else).

#include <string>

class ServerConfig {
public:
    /// The development server started by tools/devserver with its default port.
    static constexpr const char* DevelopmentServerUrl = "http://127.0.0.1:8765";

    /// Base URL without a trailing slash ("https://game.example").
    static const std::string& getServerUrl();
    /// Replaces the base URL; a trailing '/' is dropped. The package URL follows
    /// it unless one was set of its own.
    static void setServerUrl(std::string url);

    /// Base URL + "/api/account/".
    static std::string getAccountUrl();
    /// Base URL + "/api/login/".
    static std::string getLoginUrl();

    /// Where the resource package lives, ending with '/': base URL + "/package/" by default.
    static std::string getPackageUrl();
    /// Serves the package from elsewhere (a CDN); empty returns to the default.
    static void setPackageUrl(std::string url);
};
