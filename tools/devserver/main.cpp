// pomeline-devserver: the development game server on 127.0.0.1.
// Usage: pomeline-devserver [--port N] [--data FOLDER] [--package FOLDER] [--clock-offset S] [--clock-control]
// See tools/devserver/README.md.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <pthread.h>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/network/AssetManifest.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/PackageManifestWriter.h"

namespace {

// Goes to stderr even for --help; stdout carries the listening line.
void printUsage() {
    std::fprintf(stderr, "usage: pomeline-devserver [--port N] [--data FOLDER] [--package FOLDER] [--clock-offset S]\n"
                         "                          [--clock-control]\n"
                         "       pomeline-devserver --write-manifests VERSION [--port N] [--package FOLDER]\n"
                         "  --port     port on 127.0.0.1 (default 8765; 0 picks a free one)\n"
                         "  --data     folder of the accounts database (default ./devserver-data)\n"
                         "  --package  resource package folder served under /package/\n"
                         "             (default: content/package of the source tree)\n"
                         "  --clock-offset  seconds added to the server's clock, as the game's own flag\n"
                         "             does, so a login tomorrow can be played today\n"
                         "  --clock-control  answer POST /dev/clock (body now=SECONDS) by setting the\n"
                         "             server's clock to that moment: for autoplay and tests only\n"
                         "  --write-manifests  rewrite package.manifest and version.manifest of the\n"
                         "             package folder for VERSION, with URLs on 127.0.0.1:PORT, and exit\n");
}

} // namespace

// Reads all flags first, then either writes the manifests and exits or serves until a signal
// comes. The exit status is 0 after a normal stop, written manifests or --help, 1 when the
// manifests cannot be written or the server does not start, and 2 for a bad command line.
int main(int argc, char** argv) {
    int port = 8765;
    std::string dataFolder = "devserver-data";
    std::string packageFolder = std::string(POMELINE_SOURCE_DIR) + "/content/package";
    std::string manifestVersion;
    bool clockControl = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        // A flag that needs a value but comes last matches none of the branches that test this, so
        // a lone "--port" ends in the usage branch with status 2.
        const bool hasValue = i + 1 < argc;
        if (flag == "--port" && hasValue) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // Parsing stops at the first character that is no digit, so "80x" leaves end at 'x'
            // and is refused. A number too large for long saturates and fails the range test.
            if (*end != '\0' || value < 0 || value > 65535) {
                printUsage();
                return 2;
            }
            port = static_cast<int>(value);
        } else if (flag == "--data" && hasValue) {
            dataFolder = argv[++i];
        } else if (flag == "--package" && hasValue) {
            packageFolder = argv[++i];
        } else if (flag == "--clock-offset" && hasValue) {
            char* end = nullptr;
            const long long value = std::strtoll(argv[++i], &end, 10);
            // The bounds lie inside the 32-bit range, which ends at 2147483647, so the cast below
            // loses nothing.
            if (*end != '\0' || value < -2'000'000'000LL || value > 2'000'000'000LL) {
                printUsage();
                return 2;
            }
            engine::Clock::setOffset(static_cast<std::int32_t>(value));
        } else if (flag == "--clock-control") {
            clockControl = true;
        } else if (flag == "--write-manifests" && hasValue) {
            manifestVersion = argv[++i];
        } else {
            printUsage();
            // --help has no branch of its own: it prints the same text as an unknown flag and
            // differs only in the status.
            return flag == "--help" ? 0 : 2;
        }
    }
    // Tested after the loop, so --port and --package count on either side of --write-manifests.
    if (!manifestVersion.empty()) {
        if (!engine::AssetManifest::isValidVersion(manifestVersion)) {
            engine::logError("the version must be dotted numbers such as 1.0.2, not " + manifestVersion);
            return 2;
        }
        std::string error;
        const devserver::PackageDescription package{.folder = packageFolder,
                                                    .version = manifestVersion,
                                                    .packageUrl =
                                                        "http://127.0.0.1:" + std::to_string(port) + "/package/"};
        if (devserver::PackageManifestWriter::write(package, error)) return 0;
        engine::logError(error);
        return 1;
    }
    std::error_code error;
    // A folder that already exists is no error, and the error-code form does not throw.
    std::filesystem::create_directories(dataFolder, error);

    // The serving threads must not take the stop signals; the main thread waits for them.
    sigset_t signals;
    // The mask must be set before the server is built and started, since new threads inherit it
    // from the thread that creates them. Blocking is also what lets sigwait below collect the
    // signals; otherwise their default action would end the process without reaching stop().
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    devserver::DevServer server({.port = static_cast<std::uint16_t>(port),
                                 .databasePath = dataFolder + "/accounts.sqlite",
                                 .packageFolder = packageFolder,
                                 .limits = {},
                                 .clockControl = clockControl});
    if (!server.start()) return 1;
    std::printf("listening on %s\n", server.getBaseUrl().c_str());
    // Output to a pipe is buffered in full, so without the flush a script waiting for this line
    // would see nothing while the main thread sleeps in sigwait.
    std::fflush(stdout);
    int received = 0;
    // A signal that arrived during start() is still pending and is taken here at once. Shutdown
    // then runs as ordinary code, free of the limits on signal handlers.
    sigwait(&signals, &received);
    engine::logInfo("development server stopping");
    server.stop();
    return 0;
}
