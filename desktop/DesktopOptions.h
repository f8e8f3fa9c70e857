#pragma once
// The `pomeline` command line:
//
//   --headless              no window: draw with the software renderer into memory
//   --frames N              stop after N frames (default: run until the window closes;
//                           a headless run without --frames draws one frame); such a
//                           scripted run is not paused by minimising
//   --screenshot FILE       after the last frame, save it as a PNG to FILE
//   --lang ja|en            language of the content (search paths and strings)
//   --data-dir DIR          writable folder (default: $XDG_DATA_HOME/pomeline,
//                           else ~/.local/share/pomeline)
//   --clock-offset SECONDS  added to the game clock (travel in time); refused when
//                           the clock would leave its 32-bit range
//   --layout FILE           preview a layout file instead of the game
//   --gallery               preview the sample gallery instead of the game
//   --play NAME             with --layout: play that animation, looping
//   --server-url URL        the game server's base URL (development servers)
//   --renderer auto|software|gpu   window renderer choice (default auto)
//   --game                  run the game (the default; kept for older scripts)
//   --scene NAME            run the game and open one of its scenes at once:
//                           room, story (the next chapter), talk, movie, album, settings, special:FILE
//   --share-answer posted|cancelled|failed   how every share ends, without asking
//   --native-dialogs        message boxes in the desktop's own dialogs (SDL's) instead of the game's
//   --ad-fill LIST          which simulated ad networks fill which sizes (see DesktopAdFill.h)
//   --video-answer watched|closed   how rewarded videos end when nobody is there to close them
//   --pictures-dir DIR      where saved pictures go (default: the XDG Pictures folder)
//   --autoplay POLICY       a bot plays the game through its stages, making
//                           choices first, last or random:SEED; exit code 0 when every stage passed
//   --autoplay-flows N      with --autoplay: level-ups (personalities) to play (default 3)
//   --autoplay-until STAGE  with --autoplay: stop after the stage of that name (a quick run)
//   --autoplay-dialogs      with --autoplay: the game's dialogs show and the bot answers each as a
//                           player (Return in a window, a tap headless); shares are asked in the dialog
//   --tour SHOT             open one screen in the state the screen tour shows (see ScreenTour.h);
//                           `--tour list` prints the shots
//   --print-screen-graph    print the game's screen graph as Graphviz dot and exit
//   --help                  print this and exit

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"

namespace desktop {

struct DesktopOptions {
    bool headless = false;
    /// Frames to run; empty runs until the window closes.
    std::optional<int> frames;
    std::string screenshotPath;
    std::string language;
    std::string dataDirectory;
    std::int32_t clockOffset = 0;
    std::string layoutFile;
    std::string animationName;
    std::string serverUrl;
    engine::RendererChoice renderer = engine::RendererChoice::Automatic;
    /// False when a layout or the sample gallery is previewed instead.
    bool runGame = true;
    bool sampleGallery = false;
    /// With the game: the script scene shown right after the launch; empty for none.
    std::string startScene;
    /// --share-answer as given; empty asks the player in the game's dialog.
    std::string shareAnswer;
    /// Message boxes in SDL's dialogs (which need a helper program on some desktops) instead of the game's.
    bool nativeDialogs = false;
    std::string picturesDirectory;
    /// --ad-fill as given; empty: the first network fills everything.
    std::string adFill;
    /// --video-answer as given; empty: watched to the end.
    std::string videoAnswer;
    /// --autoplay as given; empty when the player plays.
    std::string autoplayPolicy;
    int autoplayFlows = 3;
    /// --autoplay-until as given; empty plays every stage.
    std::string autoplayLastStage;
    /// --autoplay-dialogs: the bot answers the game's dialogs instead of only reading the boxes.
    bool autoplayDialogs = false;
    /// --tour as given; empty when the player plays.
    std::string tourShot;
    bool showHelp = false;
    bool printScreenGraph = false;
    /// Not a flag: the window's title, chosen by the application that runs.
    std::string windowTitle = "Pomeline";

    /// The frames to run: a headless run without --frames draws one.
    std::optional<int> getFrameLimit() const;
};

struct ParseResult {
    std::optional<DesktopOptions> options;
    /// One line naming the flag and what is wrong with it; empty on success.
    std::string error;
};

/// Reads the arguments after the program name.
ParseResult parseDesktopOptions(const std::vector<std::string>& arguments);
/// The default writable folder from the environment (XDG_DATA_HOME, HOME); ends with '/'.
std::string defaultDataDirectory();
/// The usage text printed for --help and after a bad flag.
const char* desktopUsage();

} // namespace desktop
