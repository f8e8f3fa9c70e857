// Only web pages open; nothing else reaches the browser launcher.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/UrlOpener.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::UrlOpener;

// Passes web addresses and other strings to UrlOpener::open and checks both its answer and whether
// the launcher was called. During each test a launcher that only records takes the place of the
// usual one, so no browser starts. The launcher is shared state, so the previous one is put back
// afterwards.
class UrlOpenerTest : public testing::Test {
protected:
    void SetUp() override {
        previous_ = UrlOpener::setLauncher([this](const std::string& url) {
            // Since this launcher reports success, a false from open can only mean a refusal, not
            // a failed launch.
            launched_.push_back(url);
            return true;
        });
    }
    void TearDown() override { UrlOpener::setLauncher(previous_); }

    std::vector<std::string> launched_;
    UrlOpener::Launcher previous_;
};

TEST_F(UrlOpenerTest, OpensWebPagesAndRefusesEverythingElse) {
    // The scheme's case does not matter. A web scheme alone is not enough either: an address
    // without a host, or with a space or line break, is refused.
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.com/app?id=1", true},
        {"http://127.0.0.1:8080/", true},
        {"HTTPS://Example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--flag", false},
        {"--help", false},
        {"", false},
    };
    // Has to exist before the loop, as the message checked at the end is written while the
    // addresses are tried.
    testing_support::LogCapture log;
    for (const auto& c : cases) {
        launched_.clear();
        EXPECT_EQ(UrlOpener::open(c.url), c.opens) << c.url;
        EXPECT_EQ(launched_.size(), c.opens ? 1u : 0u) << c.url;
    }
    EXPECT_TRUE(log.contains("file:///etc/passwd"));
}

} // namespace
