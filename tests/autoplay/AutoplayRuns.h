#pragma once
// Runs of `pomeline --autoplay` for the tests: each a process of its own on a
// data folder, downloading from one development server (with its clock under
// autoplay's control) that lives as long as the test program; and readers of
// the lines the runs print.

#include <cstdint>
#include <string>
#include <vector>

namespace autoplay_testing {

struct GameRun {
    /// The exit code; -1 when the run did not end normally.
    int status = -1;
    std::vector<std::string> lines;
};

/// Plays `flows` level-ups with `policy` on `dataDirectory`; in the device language `language`
/// (empty: the process locale's).
GameRun autoplay(const std::string& policy, int flows, const std::string& dataDirectory,
                 const std::string& language = {});
/// Plays like autoplay() through the Java host: its Main on a real JVM (-Xcheck:jni), loading
/// libpomeline.so, with the Java host classes answering the game. Its output joins stderr.
GameRun javaAutoplay(const std::string& policy, int flows, const std::string& dataDirectory,
                     const std::string& language);
/// The game itself through the Java host for `frames` frames (its Main drawing each one, then the
/// trip to the background and the end), on the same JVM terms as javaAutoplay().
GameRun javaGame(int frames, const std::string& dataDirectory, const std::string& language);
/// A new account on the runs' development server that logged in at each of `moments` (its clock set
/// to each in turn); its id, empty when the server did not answer.
std::string accountLoggedInAt(const std::vector<std::int32_t>& moments);
/// The checkpoint lines without their wall time, which differs from run to run.
std::vector<std::string> checkpoints(const GameRun& run);
/// The value of " NAME=" in `line`; empty when it has none.
std::string field(const std::string& line, const std::string& name);
/// The stage a checkpoint line names.
std::string stageName(const std::string& line);
/// The lines as one text, for failure messages.
std::string joined(const std::vector<std::string>& lines);

} // namespace autoplay_testing
