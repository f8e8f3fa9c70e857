/*
 * Checks how the endpoint and package addresses are derived from one server URL, and how a package
 * URL of its own takes precedence. The settings are static and outlive a test, so the fixture puts
 * both back after each one.
 */
#include <gtest/gtest.h>

#include "game/app/ServerConfig.h"

namespace {

class ServerConfigTest : public ::testing::Test {
protected:
    void TearDown() override {
        ServerConfig::setServerUrl(ServerConfig::DevelopmentServerUrl);
        ServerConfig::setPackageUrl({});
    }
};

TEST_F(ServerConfigTest, DefaultsToTheLocalDevelopmentServer) {
    EXPECT_EQ(ServerConfig::getAccountUrl(), "http://127.0.0.1:8765/api/account/");
    EXPECT_EQ(ServerConfig::getLoginUrl(), "http://127.0.0.1:8765/api/login/");
    EXPECT_EQ(ServerConfig::getPackageUrl(), "http://127.0.0.1:8765/package/");
}

TEST_F(ServerConfigTest, EndpointsAndPackageFollowTheServerUrl) {
    // However many slashes end the URL here, they are dropped, and the paths are joined with a
    // single one.
    for (const char* url : {"https://game.example", "https://game.example/", "https://game.example//"}) {
        SCOPED_TRACE(url);
        ServerConfig::setServerUrl(url);
        EXPECT_EQ(ServerConfig::getServerUrl(), "https://game.example");
        EXPECT_EQ(ServerConfig::getLoginUrl(), "https://game.example/api/login/");
        EXPECT_EQ(ServerConfig::getPackageUrl(), "https://game.example/package/");
    }
    ServerConfig::setPackageUrl("https://cdn.example/pack");
    EXPECT_EQ(ServerConfig::getPackageUrl(), "https://cdn.example/pack/");
    // Clearing the package URL makes it follow the server URL again.
    ServerConfig::setPackageUrl({});
    EXPECT_EQ(ServerConfig::getPackageUrl(), "https://game.example/package/");
}

} // namespace
