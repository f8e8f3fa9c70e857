/*
 * Turns the command-line arguments into one checked DesktopOptions, or into a single line saying
 * what is wrong. Flags with a value go through a table that maps the flag's name to a setter; a
 * setter checks the text, writes its field and returns an empty string, or returns the error and
 * leaves the field alone. Switches without a value are handled in the parse loop itself. Rules
 * between flags are tested after the loop, so the order on the command line does not matter to
 * them. The run mode and the default data folder are filled in last, once nothing can be refused
 * any more.
 */
#include "desktop/DesktopOptions.h"

#include "desktop/host/DesktopAdFill.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace desktop {
namespace {

// The whole text must be the number: "12" gives 12, while "12x", " 12", "+12" and empty text give
// nullopt. A value too large for Number is refused too, not clamped.
template <class Number> std::optional<Number> parseNumber(const std::string& text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops happily at the first character that does not fit, so the end pointer has to
    // be compared as well as the error code.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

using ValueSetter = std::function<std::string(DesktopOptions&, const std::string&)>;

std::string setFrames(DesktopOptions& options, const std::string& value) {
    const auto frames = parseNumber<int>(value);
    // Zero passes; only negative numbers and text that is no int are refused.
    if (!frames || *frames < 0) return "--frames wants a whole number of frames, not '" + value + "'";
    options.frames = *frames;
    return {};
}

std::string setLanguage(DesktopOptions& options, const std::string& value) {
    if (value != "ja" && value != "en") return "--lang wants ja or en, not '" + value + "'";
    options.language = value;
    return {};
}

std::string setClockOffset(DesktopOptions& options, const std::string& value) {
    const auto offset = parseNumber<std::int64_t>(value);
    if (!offset) return "--clock-offset wants whole seconds, not '" + value + "'";
    // The game clock is a signed 32-bit count of seconds; an offset past its range would wrap
    // it to 1901 and corrupt every stored time.
    const std::int64_t now = std::time(nullptr);
    // The room left above the current time: with now at 1700000000 it is 2147483647 - 1700000000 =
    // 447483647 seconds. It is computed in 64 bits and shrinks as real time passes.
    const std::int64_t latest = std::numeric_limits<std::int32_t>::max() - now;
    const std::int64_t earliest = std::numeric_limits<std::int32_t>::min() - now;
    if (*offset > latest || *offset < earliest) {
        return "--clock-offset " + value + " would carry the 32-bit game clock out of its range (it ends on " +
               "2038-01-19); offsets from now must lie between " + std::to_string(earliest) + " and " +
               std::to_string(latest);
    }
    options.clockOffset = static_cast<std::int32_t>(*offset);
    return {};
}

std::string setRenderer(DesktopOptions& options, const std::string& value) {
    static const std::map<std::string, engine::RendererChoice> choices = {
        {"auto", engine::RendererChoice::Automatic},
        {"software", engine::RendererChoice::Software},
        {"gpu", engine::RendererChoice::Gpu}};
    const auto found = choices.find(value);
    if (found == choices.end()) return "--renderer wants auto, software or gpu, not '" + value + "'";
    options.renderer = found->second;
    return {};
}

std::string setShareAnswer(DesktopOptions& options, const std::string& value) {
    if (value != "posted" && value != "cancelled" && value != "failed")
        return "--share-answer wants posted, cancelled or failed, not '" + value + "'";
    options.shareAnswer = value;
    return {};
}

std::string setAdFill(DesktopOptions& options, const std::string& value) {
    std::string error;
    // The parse serves only as a check here; the text itself is stored, and a refusal passes on
    // the parser's own message.
    if (!DesktopAdFill::parse(value, &error)) return error;
    options.adFill = value;
    return {};
}

std::string setVideoAnswer(DesktopOptions& options, const std::string& value) {
    if (value != "watched" && value != "closed") return "--video-answer wants watched or closed, not '" + value + "'";
    options.videoAnswer = value;
    return {};
}

std::string setAutoplayFlows(DesktopOptions& options, const std::string& value) {
    const auto flows = parseNumber<int>(value);
    if (!flows || *flows < 0) return "--autoplay-flows wants a whole number of level-ups, not '" + value + "'";
    options.autoplayFlows = *flows;
    return {};
}

// Makes a setter for a field that takes any text, so it never reports an error. An empty value
// leaves the field as if the flag had not been given, since the later checks test for empty.
ValueSetter setText(std::string DesktopOptions::*member) {
    return [member](DesktopOptions& options, const std::string& value) {
        options.*member = value;
        // Spelled out as std::string because the lambda's return type is deduced and has to suit
        // ValueSetter.
        return std::string();
    };
}

// Built on the first call and kept, so iterators from separate calls belong to the same map and
// can be compared. A new flag with a value needs an entry here.
const std::map<std::string, ValueSetter>& valueFlags() {
    static const std::map<std::string, ValueSetter> flags = {
        {"--frames", setFrames},
        {"--screenshot", setText(&DesktopOptions::screenshotPath)},
        {"--lang", setLanguage},
        {"--data-dir", setText(&DesktopOptions::dataDirectory)},
        {"--clock-offset", setClockOffset},
        {"--layout", setText(&DesktopOptions::layoutFile)},
        {"--play", setText(&DesktopOptions::animationName)},
        {"--server-url", setText(&DesktopOptions::serverUrl)},
        {"--renderer", setRenderer},
        {"--scene", setText(&DesktopOptions::startScene)},
        {"--share-answer", setShareAnswer},
        {"--pictures-dir", setText(&DesktopOptions::picturesDirectory)},
        {"--ad-fill", setAdFill},
        {"--video-answer", setVideoAnswer},
        {"--autoplay", setText(&DesktopOptions::autoplayPolicy)},
        {"--autoplay-flows", setAutoplayFlows},
        {"--autoplay-until", setText(&DesktopOptions::autoplayLastStage)},
        {"--tour", setText(&DesktopOptions::tourShot)},
    };
    return flags;
}

} // namespace

// An explicit count wins over the headless default, even 0, because the test is whether a value is
// present.
std::optional<int> DesktopOptions::getFrameLimit() const {
    if (frames) return frames;
    if (headless) return 1;
    return std::nullopt;
}

// Stops at the first error and then returns no options. A repeated flag overwrites its earlier
// value, and --help does not end the loop, so a bad flag after it is still reported.
ParseResult parseDesktopOptions(const std::vector<std::string>& arguments) {
    DesktopOptions options;
    bool game = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (flag == "--headless") {
            options.headless = true;
            continue;
        }
        if (flag == "--game") {
            game = true;
            continue;
        }
        if (flag == "--gallery") {
            options.sampleGallery = true;
            continue;
        }
        if (flag == "--native-dialogs") {
            options.nativeDialogs = true;
            continue;
        }
        if (flag == "--autoplay-dialogs") {
            options.autoplayDialogs = true;
            continue;
        }
        if (flag == "--print-screen-graph") {
            options.printScreenGraph = true;
            continue;
        }
        if (flag == "--help" || flag == "-h") {
            options.showHelp = true;
            continue;
        }
        const auto setter = valueFlags().find(flag);
        if (setter == valueFlags().end()) return {std::nullopt, "unknown flag '" + flag + "'"};
        if (i + 1 >= arguments.size()) return {std::nullopt, flag + " wants a value"};
        // The next argument is consumed as the value whatever it looks like: "--lang --headless"
        // hands "--headless" to setLanguage, which refuses it.
        if (std::string error = setter->second(options, arguments[++i]); !error.empty()) {
            return {std::nullopt, error};
        }
    }
    if (!options.animationName.empty() && options.layoutFile.empty()) {
        return {std::nullopt, "--play needs --layout"};
    }
    if (options.sampleGallery && !options.layoutFile.empty())
        return {std::nullopt, "--gallery and --layout exclude each other"};
    // Only read when previewing is true; without a preview the name means nothing.
    const char* preview = options.sampleGallery ? "--gallery" : "--layout";
    const bool previewing = options.sampleGallery || !options.layoutFile.empty();
    // --game must stay first: the pair check below exempts index 0 by position.
    const std::vector<std::pair<const char*, bool>> gameModes = {{"--game", game},
                                                                 {"--scene", !options.startScene.empty()},
                                                                 {"--autoplay", !options.autoplayPolicy.empty()},
                                                                 {"--tour", !options.tourShot.empty()}};
    for (std::size_t first = 0; first < gameModes.size(); ++first) {
        if (!gameModes[first].second) continue;
        if (previewing)
            return {std::nullopt, std::string(gameModes[first].first) + " and " + preview + " exclude each other"};
        // Starting after first tests each pair once. "--tour list --scene talk" meets at first =
        // 1, second = 3 and is reported as --scene and --tour, in table order.
        for (std::size_t second = first + 1; second < gameModes.size(); ++second) {
            // --game goes with any way of running the game.
            if (first == 0 || !gameModes[second].second) continue;
            return {std::nullopt,
                    std::string(gameModes[first].first) + " and " + gameModes[second].first + " exclude each other"};
        }
    }
    if (options.autoplayDialogs && options.autoplayPolicy.empty())
        return {std::nullopt, "--autoplay-dialogs needs --autoplay"};
    // Derived from the preview flags alone, so --game changes nothing here beyond the conflict
    // check above.
    options.runGame = !previewing;
    if (options.dataDirectory.empty()) options.dataDirectory = defaultDataDirectory();
    return {options, {}};
}

std::string defaultDataDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored, as the XDG base directory rules ask, and HOME
    // is tried next.
    if (dataHome && *dataHome == '/') return std::string(dataHome) + "/pomeline/";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/pomeline/";
    // With neither variable usable, the folder is relative to the working directory.
    return "pomeline-data/";
}

// Returns a string literal, so the caller must not free it.
const char* desktopUsage() {
    return "usage: pomeline [--headless] [--frames N] [--screenshot FILE] [--lang ja|en] [--data-dir DIR]\n"
           "                [--clock-offset SECONDS] [--layout FILE [--play NAME] | --gallery] [--server-url URL]\n"
           "                [--renderer auto|software|gpu] [--scene "
           "room|room-fever|story|talk|movie|album|settings|special:FILE]\n"
           "                [--share-answer posted|cancelled|failed] [--native-dialogs] [--pictures-dir DIR]\n"
           "                [--ad-fill LIST] [--video-answer watched|closed]\n"
           "                [--autoplay first|last|random:SEED [--autoplay-flows N] [--autoplay-until STAGE]\n"
           "                 [--autoplay-dialogs]]\n"
           "                [--tour SHOT|list] [--print-screen-graph]\n"
           "With no flags it plays the game.\n";
}

} // namespace desktop
