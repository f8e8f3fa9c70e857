// The same layout drawn in a real window (under Xvfb when there is no
// display) and headless gives the same picture: `pomeline` is run both ways.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

/// Runs `pomeline` with `arguments` on the test pictures and layouts; returns its exit code.
int runPomeline(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), POMELINE_EXECUTABLE);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string content = "POMELINE_CONTENT_DIR=" + testing_support::sourcePath("tests/render/fixtures");
    std::vector<char*> environment{content.data()};
    for (char** variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    environment.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environment.data()) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WindowScreenshot : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (scripts/test.sh runs the suite under Xvfb)";
    }

    /// Runs the layout for 30 frames with `extra` flags and returns its screenshot.
    engine::Image shoot(const std::string& name, std::vector<std::string> extra) {
        const std::string shot = folder_.path() + name + ".png";
        std::vector<std::string> arguments{
            "--layout", GetParam(), "--frames", "30", "--data-dir", folder_.path() + "data", "--screenshot", shot};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        EXPECT_EQ(runPomeline(arguments), 0) << name;
        return engine::Image::load(shot);
    }

    testing_support::TemporaryFolder folder_;
};

// The software renderer draws a window's canvas exactly as it draws headless. A GPU renderer
// rasterises slanted edges (turned pictures, rounded corners) and rounds blending on its
// own, so there a thin rim of edge pixels may differ; the picture must otherwise be the same.
TEST_P(WindowScreenshot, AWindowShowsTheSamePictureAsAHeadlessRun) {
    const engine::Image expected = shoot("headless", {"--headless"});
    ASSERT_FALSE(expected.isEmpty());

    const engine::Image software = shoot("window-software", {"--renderer", "software"});
    EXPECT_EQ(software.countPixelsBeyond(expected, 2), 0)
        << "largest difference " << software.maxChannelDifference(expected);

    const engine::Image automatic = shoot("window-auto", {"--renderer", "auto"});
    const long edgePixels = static_cast<long>(expected.getWidth()) * expected.getHeight() / 1000;
    EXPECT_LE(automatic.countPixelsBeyond(expected, 4), edgePixels);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WindowScreenshot, testing::Values("layout/Shapes.json", "layout/Widgets.json"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             const std::string name = info.param;
                             return name.substr(name.find('/') + 1, name.find('.') - name.find('/') - 1);
                         });

} // namespace
