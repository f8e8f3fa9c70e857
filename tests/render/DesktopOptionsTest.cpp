// The `pomeline` command line.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "desktop/DesktopOptions.h"
#include "desktop/host/DesktopAdFill.h"

namespace {

using desktop::parseDesktopOptions;

// Combines flags that may stand together on one command line. --play is accepted because --layout
// is given too; on its own it is refused, as a case further down shows.
TEST(DesktopOptions, ReadsEveryFlag) {
    const auto result =
        parseDesktopOptions({"--headless", "--frames", "60", "--screenshot", "out.png", "--lang", "en", "--data-dir",
                             "/tmp/p", "--clock-offset", "-86400", "--layout", "layout/a.json", "--play", "Loop",
                             "--server-url", "http://127.0.0.1:8080", "--renderer", "software"});
    // The options are empty when parsing failed, so this must hold before they are dereferenced,
    // and the parser's message explains the failure.
    ASSERT_TRUE(result.options) << result.error;
    const auto& options = *result.options;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.getFrameLimit(), 60);
    EXPECT_EQ(options.screenshotPath, "out.png");
    EXPECT_EQ(options.language, "en");
    EXPECT_EQ(options.dataDirectory, "/tmp/p");
    // A negative offset is a value here and not mistaken for a flag: the clock is set back by
    // 86400 seconds, one day.
    EXPECT_EQ(options.clockOffset, -86400);
    EXPECT_EQ(options.layoutFile, "layout/a.json");
    EXPECT_EQ(options.animationName, "Loop");
    EXPECT_EQ(options.serverUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(options.renderer, engine::RendererChoice::Software);
}

// The fill is a comma-separated list. An entry may name its sizes after a colon, joined by plus
// signs, and "video-" entries stand for video networks. The option parser keeps the text as given,
// and DesktopAdFill::parse turns it into answers.
TEST(DesktopOptions, AdFillNamesNetworksAndTheirSizes) {
    const auto result = parseDesktopOptions({"--ad-fill", "facebook:0+2,nend,video-unity", "--share-answer", "failed",
                                             "--video-answer", "closed", "--native-dialogs"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_EQ(result.options->shareAnswer, "failed");
    EXPECT_TRUE(result.options->nativeDialogs);
    EXPECT_FALSE(parseDesktopOptions({}).options->nativeDialogs) << "the game's own dialogs by default";
    EXPECT_EQ(result.options->videoAnswer, "closed");
    const auto fill = desktop::DesktopAdFill::parse(result.options->adFill);
    ASSERT_TRUE(fill);
    // "facebook:0+2" fills sizes 0 and 2 but not 1, and a network that is not listed fills
    // nothing.
    EXPECT_TRUE(fill->fills("facebook", 0) && fill->fills("facebook", 2));
    EXPECT_FALSE(fill->fills("facebook", 1) || fill->fills("admob", 0));
    // "nend" was given without sizes, which means all of them, 0 to 3.
    for (int size = 0; size <= 3; ++size)
        EXPECT_TRUE(fill->fills("nend", size)) << size;
    EXPECT_TRUE(fill->hasVideo("video-unity"));
    EXPECT_FALSE(fill->hasVideo("video-admob"));
    // "none" is a valid setting that fills nothing, so parsing it succeeds.
    const auto none = desktop::DesktopAdFill::parse("none");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->fills("admob", 0) || none->hasVideo("video-admob"));
    // The defaults are narrower than everything: facebook, for one, has no fill at size 0.
    const desktop::DesktopAdFill defaults = desktop::DesktopAdFill::defaults();
    EXPECT_TRUE(defaults.fills("admob", 0) && defaults.fills("admob", 2) && defaults.fills("applovin", 3));
    EXPECT_FALSE(defaults.fills("facebook", 0));
}

// A layout or the gallery replaces the game, while a scene, a tour or autoplay runs inside it.
// That split is also why the refusal table below rejects mixing the two groups.
TEST(DesktopOptions, GameRunsUnlessAPreviewIsAskedFor) {
    EXPECT_TRUE(parseDesktopOptions({}).options->runGame);
    EXPECT_TRUE(parseDesktopOptions({"--game"}).options->runGame);
    EXPECT_TRUE(parseDesktopOptions({"--game", "--scene", "room"}).options->runGame);
    EXPECT_FALSE(parseDesktopOptions({"--layout", "layout/a.json"}).options->runGame);
    const auto gallery = parseDesktopOptions({"--gallery"});
    ASSERT_TRUE(gallery.options) << gallery.error;
    EXPECT_FALSE(gallery.options->runGame);
    EXPECT_TRUE(gallery.options->sampleGallery);
    const auto tour = parseDesktopOptions({"--tour", "room-fever"});
    ASSERT_TRUE(tour.options) << tour.error;
    EXPECT_TRUE(tour.options->runGame);
    EXPECT_EQ(tour.options->tourShot, "room-fever");
    const auto autoplay = parseDesktopOptions({"--autoplay", "random:3", "--autoplay-flows", "5"});
    ASSERT_TRUE(autoplay.options) << autoplay.error;
    EXPECT_TRUE(autoplay.options->runGame);
    // The policy is kept as text, with the part after the colon still attached.
    EXPECT_EQ(autoplay.options->autoplayPolicy, "random:3");
    EXPECT_EQ(autoplay.options->autoplayFlows, 5);
    // Autoplay alone leaves dialogs unanswered; that takes a flag of its own, which in turn is
    // refused without --autoplay.
    EXPECT_FALSE(autoplay.options->autoplayDialogs);
    const auto answering = parseDesktopOptions({"--autoplay", "first", "--autoplay-dialogs"});
    ASSERT_TRUE(answering.options) << answering.error;
    EXPECT_TRUE(answering.options->autoplayDialogs);
}

// No value means no limit. A headless run without --frames stops after one frame, and an explicit
// 0 stays 0 instead of turning into "no limit".
TEST(DesktopOptions, FrameLimitDefaults) {
    EXPECT_EQ(parseDesktopOptions({}).options->getFrameLimit(), std::nullopt);
    EXPECT_EQ(parseDesktopOptions({"--headless"}).options->getFrameLimit(), 1);
    EXPECT_EQ(parseDesktopOptions({"--frames", "0"}).options->getFrameLimit(), 0);
}

TEST(DesktopOptions, RefusesBadFlagsWithOneLineNamingThem) {
    // Each case gives the arguments and a piece of text the error must contain. Mostly that is the
    // flag, but sometimes it is the rejected entry, such as "admob:4", or the reason, such as
    // "2038". Where two flags clash, it shows which of them the message has to mention.
    const struct {
        std::vector<std::string> arguments;
        const char* named;
    } cases[] = {
        {{"--frames"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--lang", "fr"}, "--lang"},
        {{"--clock-offset", "99999999999"}, "--clock-offset"},
        {{"--clock-offset", "2147483647"}, "2038"},    // fits an int32, but now + it does not
        {{"--clock-offset", "-4000000000"}, "32-bit"}, // before 1901
        {{"--clock-offset", "1.5"}, "--clock-offset"},
        {{"--renderer", "vulkan"}, "--renderer"},
        {{"--play", "Loop"}, "--play"},
        {{"--fullscreen"}, "--fullscreen"},
        {{"--game", "--layout", "layout/a.json"}, "--game"},
        {{"--share-answer", "maybe"}, "--share-answer"},
        {{"--video-answer", "skipped"}, "--video-answer"},
        {{"--ad-fill", "admob:4"}, "admob:4"},
        {{"--ad-fill", "admob:0+"}, "--ad-fill"},
        {{"--ad-fill", "adsense"}, "adsense"},
        {{"--ad-fill", "video-admob:2"}, "video-admob:2"},
        {{"--ad-fill", ""}, "--ad-fill"},
        {{"--autoplay", "first", "--layout", "layout/a.json"}, "--autoplay"},
        {{"--autoplay", "first", "--scene", "talk"}, "--autoplay"},
        {{"--gallery", "--layout", "layout/a.json"}, "--gallery"},
        {{"--gallery", "--scene", "room"}, "--scene"},
        {{"--tour", "room", "--layout", "layout/a.json"}, "--tour"},
        {{"--tour", "room", "--autoplay", "first"}, "--tour"},
        {{"--tour", "room", "--scene", "talk"}, "--tour"},
        {{"--autoplay-flows", "many"}, "--autoplay-flows"},
        {{"--autoplay-flows", "-2"}, "--autoplay-flows"},
        {{"--autoplay-dialogs"}, "--autoplay-dialogs"},
    };
    for (const auto& c : cases) {
        const auto result = parseDesktopOptions(c.arguments);
        // These checks do not stop the loop, so one run shows each case that fails.
        EXPECT_FALSE(result.options) << c.named;
        EXPECT_NE(result.error.find(c.named), std::string::npos) << result.error;
    }
}

// The limit applies to the current time plus the offset, not to the offset alone, so the boundary
// has to be worked out at run time. If the clock read 1,800,000,000, latest would be 2,147,483,647
// minus that, 347,483,647. An offset of 347,483,587 would then be accepted and 347,483,707
// refused.
TEST(DesktopOptions, ClockOffsetStopsAtTheEndOfThe32BitClock) {
    // A minute of slack either side keeps the case clear of the second ticking over.
    const std::int64_t latest =
        std::numeric_limits<std::int32_t>::max() - static_cast<std::int64_t>(std::time(nullptr));
    const auto accepted = parseDesktopOptions({"--clock-offset", std::to_string(latest - 60)});
    ASSERT_TRUE(accepted.options) << accepted.error;
    EXPECT_EQ(accepted.options->clockOffset, latest - 60);
    const auto refused = parseDesktopOptions({"--clock-offset", std::to_string(latest + 60)});
    EXPECT_FALSE(refused.options);
    EXPECT_NE(refused.error.find("--clock-offset"), std::string::npos) << refused.error;
    EXPECT_NE(refused.error.find("32-bit"), std::string::npos) << refused.error;
}

TEST(DesktopOptions, DataFolderDefaultsToThePerUserFolder) {
    const char* savedDataHome = std::getenv("XDG_DATA_HOME");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv or
    // unsetenv has changed the variable.
    const std::string saved = savedDataHome ? savedDataHome : "";
    setenv("XDG_DATA_HOME", "/home/tester/.data", 1);
    // The game adds its own folder, with a closing slash, to the one the variable names.
    EXPECT_EQ(parseDesktopOptions({}).options->dataDirectory, "/home/tester/.data/pomeline/");
    // Without XDG_DATA_HOME the folder falls back to .local/share under HOME.
    unsetenv("XDG_DATA_HOME");
    // Makes sure HOME is set, because building a std::string from a null pointer on the next line
    // would be undefined. An existing value is kept.
    setenv("HOME", getenv("HOME") ? getenv("HOME") : "/root", 1);
    EXPECT_EQ(desktop::defaultDataDirectory(), std::string(getenv("HOME")) + "/.local/share/pomeline/");
    // The environment belongs to the whole process, so later tests would see the change. If the
    // variable was not set at the start, the unsetenv above has already restored that state.
    if (savedDataHome) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

} // namespace
