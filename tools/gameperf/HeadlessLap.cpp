/*
 * Spawns the game's program, waits for it to end and measures the wall time around both steps. The
 * child's output goes to a file in the scratch folder, which is removed on return, so a failed
 * run's lines are copied to stderr before that.
 */
#include "tools/gameperf/HeadlessLap.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <vector>

#include "tools/gameperf/ScratchFolder.h"

extern char** environ;

namespace gameperf {

std::optional<HeadlessLap> playHeadlessLap(const std::string& pomeline, const std::string& serverUrl,
                                           const std::string& policy, int flows, const std::string& lastStage) {
    ScratchFolder data;
    if (data.path().empty()) return std::nullopt;
    std::vector<std::string> arguments = {
        pomeline,     "--headless", "--autoplay",   policy,   "--autoplay-flows", std::to_string(flows),
        "--data-dir", data.path(),  "--server-url", serverUrl};
    if (!lastStage.empty()) arguments.insert(arguments.end(), {"--autoplay-until", lastStage});
    std::vector<char*> argv;
    // These pointers lead into the strings' own buffers, so the list of arguments must be complete
    // before this loop and stay unchanged until the spawn.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The game's progress lines and log would only drown the table; the lines are shown when it fails.
    const std::string output = data.path() + "/autoplay-output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto began = std::chrono::steady_clock::now();
    pid_t child = -1;
    const int spawned = posix_spawn(&child, pomeline.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::cerr << "gameperf: cannot start " << pomeline << "\n";
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and reports the usage of that child, so its peak memory is not mixed
    // with this process' own.
    if (wait4(child, &status, 0, &usage) != child) return std::nullopt;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // A child ended by a signal has no exit code, so WIFEXITED is tested first. The status printed
    // is the raw wait value: exit code 1 shows as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "gameperf: the headless lap failed (status " << status << "):\n" << std::ifstream(output).rdbuf();
        return std::nullopt;
    }
    return HeadlessLap{seconds, usage.ru_maxrss};
}

} // namespace gameperf
