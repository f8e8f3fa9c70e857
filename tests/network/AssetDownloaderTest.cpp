/*
 * Drives AssetDownloader from start to ending event against a local server that can be told to
 * misbehave, and checks what is then on disk, in the search paths, in the log and in the server's
 * request list. A typical test bundles a manifest with the application, publishes a newer package,
 * starts a downloader and steps frames until an ending event arrives. Publishing, bundling and
 * settings have to come before the downloader is created. The engine's file lookup is shared by
 * the whole process, so the tests reset its search paths to imitate a fresh start of the
 * application.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/network/AssetDownloader.h"
#include "engine/platform/network/Md5.h"
#include "engine/platform/network/TransportPolicy.h"
#include "engine/platform/network/ZipExtractor.h"
#include "engine/scene/Director.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/PackageManifestWriter.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetDownloader;
using engine::AssetDownloadEvent;
using Code = engine::AssetDownloadEventCode;
using network_testing::Fault;
using network_testing::FaultServer;
using network_testing::RangeMode;
using network_testing::stepFramesUntil;
using network_testing::ZipEntry;

using Files = std::map<std::string, std::string>;

// Relative to a search path, so with the resource root at app/ the bundled copy lies at
// app/manifests/package.manifest. One of the refused archives carries an entry with this same
// path.
constexpr const char* manifestPath = "manifests/package.manifest";

// Counts as an ending whatever is not one of the three codes sent while work goes on. A code added
// later is therefore an ending until it is listed here; if it were sent in mid-update, run() would
// stop too early.
bool isEnding(Code code) {
    return code != Code::NewVersionFound && code != Code::Progress && code != Code::AssetUpdated;
}

// An event with the frame it arrived in. The frame lets a test check that progress is sent at most
// once per frame, and how many frames a cancel takes.
struct Recorded {
    AssetDownloadEvent event;
    std::uint64_t frame;
};

// Each test gets its own temporary folder with three parts: app/ is the installed application,
// package/ is what the server offers, and writable/ is where the downloader stores its work. Tests
// change files in the first two and judge the downloader by the third and by what resource()
// reads.
class AssetDownloaderTest : public ::testing::Test {
protected:
    // The single search path is the resource root itself, so at first only bundled files can be
    // found. The server is pointed at the package folder before publish() has put anything there.
    void SetUp() override {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setResourceRoot(folder_.path() + "app");
        files.setSearchPaths({""});
        server_.serveFolder(packageFolder_);
    }

    // FileUtils outlives the test, so its root and paths are put back for the next one. Draining
    // the pool here releases objects still waiting in it while the members of this fixture, which
    // the listeners refer to, are alive.
    void TearDown() override {
        engine::FileUtils::getInstance().setSearchPaths({""});
        engine::FileUtils::getInstance().setResourceRoot(".");
        engine::AutoreleasePool::getInstance().drain();
    }

    /// Puts a package version on the server, with manifests written the way the tools write them.
    void publish(const std::string& version, const Files& files, std::string packageUrl = {}) {
        // By default the manifest names the server that also serves it. Tests that keep manifests
        // and files on different hosts pass a URL of their own.
        if (packageUrl.empty()) packageUrl = server_.packageUrl();
        // The manifest writer is handed the folder, not the list of files, so a file left from the
        // version before must not stay in it.
        fs::remove_all(packageFolder_);
        for (const auto& [path, content] : files)
            folder_.write("package/" + path, content);
        std::string error;
        // A fatal failure leaves only this function, which is why it returns nothing; the calling
        // test goes on.
        ASSERT_TRUE(devserver::PackageManifestWriter::write(
            {.folder = packageFolder_, .version = version, .packageUrl = packageUrl}, error))
            << error;
    }

    /// The manifest the application ships, with the files it lists bundled beside it.
    void bundle(const std::string& version, const Files& files = {}, std::string packageUrl = {}) {
        if (packageUrl.empty()) packageUrl = server_.packageUrl();
        // Builds the entries of the JSON object by hand, with a comma before each one except the
        // first. Nothing is escaped, so paths have to be free of quotes and backslashes. The md5
        // comes from the content itself, so a file published with the same content counts as
        // unchanged.
        std::string assets;
        for (const auto& [path, content] : files) {
            folder_.write("app/" + path, content);
            assets += std::string(assets.empty() ? "" : ",") + "\"" + path + "\": {\"md5\": \"" +
                      engine::Md5::ofBytes(content) + "\", \"size\": " + std::to_string(content.size()) + "}";
        }
        // The manifest names are joined to the URL with no separator, so the URL must end in a
        // slash: a base ending in /package/ gives /package/version.manifest.
        folder_.write(std::string("app/") + manifestPath,
                      "{\"version\": \"" + version + "\", \"packageUrl\": \"" + packageUrl +
                          "\", \"remoteManifestUrl\": \"" + packageUrl +
                          "package.manifest\", \"remoteVersionUrl\": \"" + packageUrl +
                          "version.manifest\", \"assets\": {" + assets + "}}");
    }

    /// A downloader as the download scene makes one at start-up.
    engine::RefPtr<AssetDownloader> start() {
        // The settings are handed over here, so a test has to change settings_ before it calls
        // start().
        engine::RefPtr<AssetDownloader> downloader(AssetDownloader::create(manifestPath, storagePath_, settings_));
        // All downloaders made by start() in a test record into the same list, which run() empties
        // before each action. The listener holds the fixture's address, so it must not be called
        // after the fixture is gone.
        downloader->addEventListener([this](const AssetDownloadEvent& event) {
            events_.push_back({event, engine::Director::getInstance().getTotalFrames()});
        });
        return downloader;
    }

    /// Runs `action` and steps frames until the ending event; returns every event of the run.
    std::vector<Recorded> run(const std::function<void()>& action) {
        // Cleared before the action and not after it, because the action may already send events,
        // as an update without a local manifest could.
        events_.clear();
        action();
        // Looks only at the newest event, so the ending has to be the last thing the downloader
        // reports for a run.
        stepFramesUntil([this] { return !events_.empty() && isEnding(events_.back().event.code); });
        return events_;
    }

    // The reference must stay valid through the whole run. In update(*start()) it does, because
    // the temporary pointer lives until the end of the full expression.
    std::vector<Recorded> update(AssetDownloader& downloader) {
        return run([&] { downloader.update(); });
    }

    // How many progress events arrive depends on timing. Without them the rest forms a sequence
    // that a test can compare exactly.
    static std::vector<Code> codesWithoutProgress(const std::vector<Recorded>& events) {
        std::vector<Code> codes;
        for (const Recorded& recorded : events)
            if (recorded.event.code != Code::Progress) codes.push_back(recorded.event.code);
        return codes;
    }

    // Sorted, so the comparison does not depend on which transfer finished first.
    static std::vector<std::string> updatedAssets(const std::vector<Recorded>& events) {
        std::vector<std::string> assets;
        for (const Recorded& recorded : events)
            if (recorded.event.code == Code::AssetUpdated) assets.push_back(recorded.event.assetId);
        std::sort(assets.begin(), assets.end());
        return assets;
    }

    // Runs in a child process: a file size limit makes writes fail with EFBIG,
    // as a full disk fails them with ENOSPC. Returns the number of the first
    // expectation that failed, 0 when all held.
    int updateOnAFullDiskThenRetry() {
        // By default this signal ends the process. Ignored, it lets the write return an error that
        // the downloader can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        // Only the soft limit is lowered. The hard one stays unlimited, so that the same process
        // can lift the soft limit again for the retry. 64 KiB lets the small files through and
        // stops the 512 KiB data/big.bin.
        limit.rlim_cur = 64 * 1024;
        limit.rlim_max = RLIM_INFINITY;
        // The limit covers every file this process writes, which is why all of this runs in a
        // child.
        setrlimit(RLIMIT_FSIZE, &limit);
        auto downloader = start();
        if (update(*downloader).back().event.code != Code::UpdatingError) return 1;
        // The game still reads the bundled file, and the storage folder was not even created.
        if (resource("data/a.txt") != "bundled a" || fs::exists(storagePath_)) return 2;
        // Space again, and the damaged file repaired: the retry fetches what
        // failed and what the first run never reached.
        limit.rlim_cur = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &limit);
        // The manifest still holds the md5 of this text, so writing it back makes the served file
        // match without a new version.
        folder_.write("package/data/a.txt", "new a");
        if (run([&] { downloader->downloadFailedAssets(); }).back().event.code != Code::UpdateFinished) return 3;
        // The size of data/big.bin shows that it was fetched whole and not left at the length
        // where the limit cut it.
        if (resource("data/a.txt") != "new a" || resource("data/big.bin").size() != 512 * 1024 ||
            resource("data/z.txt") != "z")
            return 4;
        return 0;
    }

    // Reads through the search paths as the game does, so the result tells which copy wins: the
    // downloaded one or the bundled one.
    std::string resource(const std::string& name) const {
        return engine::FileUtils::getInstance().getStringFromFile(name);
    }

    // Declared first because the paths below are built from it: members are constructed in this
    // order and destroyed in reverse, so the folder also outlasts the server that reads from it.
    testing_support::TemporaryFolder folder_;
    testing_support::LogCapture log_;
    FaultServer server_;
    const std::string packageFolder_ = folder_.path() + "package/";
    // The tests expect the working folders beside this one, under the same name with .staging or
    // .parts added, and expect both to be gone after a finished update.
    const std::string storagePath_ = folder_.path() + "writable/downloaded/";
    std::vector<Recorded> events_;
    // Takes effect through start(), so a change made after that call is not what the tests rely
    // on.
    engine::AssetDownloaderSettings settings_;
};

// With equal version numbers the small version file is enough to decide, so the full manifest must
// not be requested and its progress must not appear.
TEST_F(AssetDownloaderTest, APackageAlreadyCurrentEndsAtTheVersionFile) {
    bundle("1.0.1");
    publish("1.0.1", {{"data/a.txt", "a"}});
    auto downloader = start();
    ASSERT_TRUE(downloader->isLocalManifestLoaded());
    const auto events = update(*downloader);
    EXPECT_EQ(codesWithoutProgress(events), std::vector<Code>{Code::AlreadyUpToDate});
    for (const Recorded& recorded : events) {
        if (recorded.event.code == Code::Progress) {
            EXPECT_EQ(recorded.event.assetId, AssetDownloader::VersionFileId);
        }
    }
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].path, "/package/version.manifest");
}

// The main successful path: one changed file, one unchanged, one new, one large and one archive.
// It covers the order of events, the progress figures, the state of the disk afterwards and what a
// second start makes of it.
TEST_F(AssetDownloaderTest, UpdatesSeveralFilesWithProgressAndOverridesTheBundle) {
    // data/kept.txt has the same content here and in the published package, so its md5 matches and
    // it should be neither fetched nor stored.
    bundle("1.0.0", {{"data/a.txt", "bundled a"}, {"data/kept.txt", "kept"}});
    const std::string zip = folder_.path() + "pack.zip";
    // The folder stills/ has an entry of its own, stills/deep/ has none, so unpacking must create
    // missing parent folders.
    network_testing::writeZip(zip, {{"stills/", "", ZipEntry::Kind::Directory},
                                    {"stills/one.txt", "still one"},
                                    {"stills/deep/two.txt", "still two"}});
    publish("1.10.0", {{"data/a.txt", "downloaded a"},
                       {"data/kept.txt", "kept"},
                       {"data/b.txt", "b"},
                       {"sounds/big.bin", std::string(300 * 1024, 'z')},
                       {"pack.zip", network_testing::readFile(zip)}});
    auto downloader = start();
    const auto events = update(*downloader);

    const std::vector<Code> codes = codesWithoutProgress(events);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), Code::NewVersionFound);
    EXPECT_EQ(codes.back(), Code::UpdateFinished) << events.back().event.message;
    // The archive is reported once under its own name, not once per file inside it, and
    // data/kept.txt is absent because nothing was fetched for it.
    EXPECT_EQ(updatedAssets(events),
              (std::vector<std::string>{"data/a.txt", "data/b.txt", "pack.zip", "sounds/big.bin"}));

    // Progress: the version and manifest files told apart, then package bytes rising to 100.
    bool sawVersion = false, sawManifest = false;
    // Lies below any real percentage, so the first package event passes the check for rising
    // values even at 0.
    float lastPercent = -1;
    // Counts events per pair of frame and stream. Two package events in frame 12, even for
    // different assets, would give the key (12, package) a count of 2 and fail the check below.
    std::map<std::pair<std::uint64_t, std::string>, int> progressPerFrame;
    for (const Recorded& recorded : events) {
        if (recorded.event.code != Code::Progress) continue;
        // The version file and the manifest each count as a stream of their own, while all assets
        // share one, since their percentage describes the package as a whole.
        const bool isFile = recorded.event.assetId == AssetDownloader::VersionFileId ||
                            recorded.event.assetId == AssetDownloader::ManifestFileId;
        ++progressPerFrame[{recorded.frame, isFile ? recorded.event.assetId : "package"}];
        if (recorded.event.assetId == AssetDownloader::VersionFileId) {
            sawVersion = true;
        } else if (recorded.event.assetId == AssetDownloader::ManifestFileId) {
            sawManifest = true;
        } else {
            EXPECT_GE(recorded.event.percent, lastPercent);
            EXPECT_FALSE(recorded.event.assetId.empty());
            lastPercent = recorded.event.percent;
        }
    }
    EXPECT_TRUE(sawVersion);
    EXPECT_TRUE(sawManifest);
    EXPECT_FLOAT_EQ(lastPercent, 100.0f);
    // Coalesced: one event per frame for each of the version file, the manifest and the package.
    for (const auto& [key, count] : progressPerFrame)
        EXPECT_EQ(count, 1) << "frame " << key.first << " " << key.second;

    // The storage folder now comes first: downloaded files override the bundled ones.
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths().front(), downloader->getPackagePath());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // package folder lies inside the storage folder.
    EXPECT_EQ(downloader->getPackagePath().rfind(storagePath_, 0), 0u);
    EXPECT_EQ(resource("data/a.txt"), "downloaded a");
    EXPECT_EQ(resource("data/b.txt"), "b");
    EXPECT_EQ(resource("data/kept.txt"), "kept");
    EXPECT_EQ(resource("stills/one.txt"), "still one");
    EXPECT_EQ(resource("stills/deep/two.txt"), "still two");
    EXPECT_FALSE(fs::exists(downloader->getPackagePath() + "data/kept.txt")); // unchanged files are not fetched
    EXPECT_FALSE(fs::exists(folder_.path() + "writable/downloaded.staging"));
    EXPECT_FALSE(fs::exists(folder_.path() + "writable/downloaded.parts"));
    EXPECT_EQ(downloader->getLocalManifest()->getVersion(), "1.10.0");

    // The next start reads the stored manifest and finds nothing to do.
    downloader.reset();
    // The finished update put the package folder first in paths shared by the process. Taking it
    // out again means the new downloader has to find the stored version by itself, as after a
    // restart.
    engine::FileUtils::getInstance().setSearchPaths({""});
    auto next = start();
    EXPECT_EQ(next->getLocalManifest()->getVersion(), "1.10.0");
    EXPECT_EQ(codesWithoutProgress(update(*next)), std::vector<Code>{Code::AlreadyUpToDate});
    EXPECT_EQ(resource("data/a.txt"), "downloaded a");
}

// A version can differ from the one before only by leaving files out. No file is requested then,
// yet the new manifest must still take effect, or the dropped file would stay visible.
TEST_F(AssetDownloaderTest, ANewVersionWithNothingToFetchIsStillCommitted) {
    bundle("1.0.0");
    publish("1.1.0", {{"data/a.txt", "a"}, {"data/b.txt", "b"}});
    ASSERT_EQ(update(*start()).back().event.code, Code::UpdateFinished);
    publish("1.2.0", {{"data/a.txt", "a"}});
    // Forgets the requests of the first update, so the count for data/a.txt below covers only the
    // second one.
    server_.clearRequests();
    auto downloader = start();
    const auto events = update(*downloader);
    EXPECT_EQ(codesWithoutProgress(events), (std::vector<Code>{Code::NewVersionFound, Code::UpdateFinished}));
    EXPECT_EQ(downloader->getLocalManifest()->getVersion(), "1.2.0");
    EXPECT_EQ(server_.requestsFor("data/a.txt").size(), 0u);
    EXPECT_EQ(resource("data/a.txt"), "a");                                   // taken over from the version it replaces
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist("data/b.txt")); // dropped with that version
}

// One bad file must not stop the others from arriving, must keep the whole version from being
// used, and must be the only thing the retry asks for.
TEST_F(AssetDownloaderTest, AnMd5MismatchFailsThatFileAndARetryFetchesOnlyIt) {
    bundle("1.0.0", {{"data/a.txt", "bundled a"}});
    publish("1.1.0", {{"data/a.txt", "new a"}, {"data/b.txt", "new b"}, {"data/c.txt", "new c"}});
    // Written after publish(), so the manifest holds the md5 of the good text while the server
    // sends this one.
    folder_.write("package/data/b.txt", "damaged on the server");
    auto downloader = start();
    const auto failed = update(*downloader);
    EXPECT_EQ(failed.back().event.code, Code::UpdateFailed);
    EXPECT_EQ(updatedAssets(failed), (std::vector<std::string>{"data/a.txt", "data/c.txt"}));
    EXPECT_EQ(downloader->getFailedAssets(), std::vector<std::string>{"data/b.txt"});
    // Nothing is committed while a file is missing.
    EXPECT_EQ(downloader->getLocalManifest()->getVersion(), "1.0.0");
    EXPECT_EQ(resource("data/a.txt"), "bundled a");

    folder_.write("package/data/b.txt", "new b");
    server_.clearRequests();
    const auto retried = run([&] { downloader->downloadFailedAssets(); });
    // The retry does not announce a new version again and makes a single request, so it works from
    // the manifest of the failed run and does not check the version file a second time.
    EXPECT_EQ(codesWithoutProgress(retried), (std::vector<Code>{Code::AssetUpdated, Code::UpdateFinished}));
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].path, "/package/data/b.txt");
    EXPECT_EQ(resource("data/a.txt"), "new a");
    EXPECT_EQ(resource("data/b.txt"), "new b");
}

// The application can refuse a version whose files all arrived with the right md5. The refusal
// must leave the old version in use, and the retry has to run the check again on files fetched
// anew.
TEST_F(AssetDownloaderTest, AVersionTheCheckRefusesIsNotInstalledAndARetryFetchesItsFilesAgain) {
    bundle("1.0.0", {{"data/a.txt", "bundled a"}});
    publish("1.1.0", {{"data/a.txt", "new a"}, {"data/b.txt", "new b"}});
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> seen;
    int checks = 0;
    // The folder is passed with a trailing slash, as the joins below need. The call has to come on
    // the main thread, where game code can look at its own state.
    settings_.checkVersion = [&](const std::string& folder) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        seen.push_back(network_testing::readFile(folder + "data/a.txt") + ", " +
                       network_testing::readFile(folder + "data/b.txt"));
        // A text refuses the version and becomes part of the event's message; no text accepts it.
        // The counter is raised after the comparison, so the first call refuses and the second
        // accepts.
        return checks++ == 0 ? std::string("breaks a rule") : std::string();
    };
    auto downloader = start();
    const auto refused = update(*downloader);
    EXPECT_EQ(refused.back().event.code, Code::UpdateFailed);
    EXPECT_EQ(refused.back().event.message, "version 1.1.0 refused: breaks a rule");
    EXPECT_TRUE(log_.contains("version 1.1.0 refused: breaks a rule"));
    EXPECT_EQ(seen, std::vector<std::string>{"new a, new b"}) << "the check sees the whole new version";
    // Both files count as failed although each one matched its md5, which is what makes the retry
    // fetch them again.
    EXPECT_EQ(downloader->getFailedAssets(), (std::vector<std::string>{"data/a.txt", "data/b.txt"}));
    EXPECT_EQ(downloader->getLocalManifest()->getVersion(), "1.0.0");
    EXPECT_EQ(resource("data/a.txt"), "bundled a");
    // Without this pointer file a start has no stored version to use and stays with the bundle.
    EXPECT_FALSE(fs::exists(storagePath_ + "current"));

    server_.clearRequests();
    const auto retried = run([&] { downloader->downloadFailedAssets(); });
    EXPECT_EQ(retried.back().event.code, Code::UpdateFinished) << retried.back().event.message;
    EXPECT_EQ(server_.requestsFor("data/a.txt").size(), 1u) << "fetched again, like a file whose md5 was wrong";
    EXPECT_EQ(server_.requestsFor("data/b.txt").size(), 1u);
    EXPECT_EQ(resource("data/a.txt"), "new a");
}

/// Parameterised cases print, and name their tests, by their `name` field.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    // GoogleTest allows only letters, digits and underscores in these names, so "deep climbing"
    // becomes deep_climbing. Two cases of a suite must not end up with the same name.
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// One entry that must make the whole archive be refused, with the part of the message that shows
// it was refused for the right cause and not for another.
struct UnsafeZipCase {
    const char* name;
    ZipEntry entry;
    const char* reason;
};

// GoogleTest finds this through the namespace of the type. Without it a failing case would be
// printed as raw bytes.
void PrintTo(const UnsafeZipCase& entry, std::ostream* out) { *out << entry.name; }

class UnsafeZipTest : public AssetDownloaderTest, public ::testing::WithParamInterface<UnsafeZipCase> {
protected:
    // The base set-up still has to run first. The 1 MiB limit is below the 2 MiB of the oversized
    // case and far above the other entries, so only that case meets it.
    void SetUp() override {
        AssetDownloaderTest::SetUp();
        settings_.maxUnpackedBytesPerZip = 1024 * 1024;
    }
};

TEST_P(UnsafeZipTest, IsRefusedWithoutWritingAnything) {
    const std::string zip = folder_.path() + "bad.zip";
    // An ordinary entry comes before the bad one. If entries were checked only as they are
    // unpacked, fine.txt would already be on disk when the refusal comes.
    network_testing::writeZip(zip, {{"fine.txt", "fine"}, GetParam().entry});
    bundle("1.0.0");
    publish("1.1.0", {{"data/a.txt", "a"}, {"bad.zip", network_testing::readFile(zip)}});
    auto downloader = start();
    const auto events = update(*downloader);
    EXPECT_EQ(events.back().event.code, Code::DecompressError);
    EXPECT_EQ(events.back().event.assetId, "bad.zip");
    EXPECT_NE(events.back().event.message.find(GetParam().reason), std::string::npos) << events.back().event.message;
    EXPECT_EQ(downloader->getLocalManifest()->getVersion(), "1.0.0");
    EXPECT_FALSE(fs::exists(storagePath_));
    // Where an escaped entry could land: unpacked in writable/downloaded.staging, both ../x and
    // stills/../../x would end up as writable/x.
    for (const char* escaped : {"writable/x", "x", "writable/downloaded.staging/../x"})
        EXPECT_FALSE(fs::exists(folder_.path() + escaped)) << escaped;
    EXPECT_FALSE(fs::exists("/tmp/pomeline-escaped"));
}

// Besides paths that leave the folder and entries that are no ordinary files, some cases clash
// with the package itself: data/a.txt is listed by the published manifest, and a file called data
// would stand where that asset needs a folder.
INSTANTIATE_TEST_SUITE_P(
    Entries, UnsafeZipTest,
    ::testing::Values(UnsafeZipCase{"climbing", {"../x", "escaped"}, "leaves its folder"},
                      UnsafeZipCase{"deep climbing", {"stills/../../x", "escaped"}, "leaves its folder"},
                      UnsafeZipCase{"absolute", {"/tmp/pomeline-escaped", "escaped"}, "absolute path"},
                      UnsafeZipCase{"symlink", {"link", "/etc/passwd", ZipEntry::Kind::Symlink}, "symbolic link"},
                      UnsafeZipCase{"device", {"tty", "", ZipEntry::Kind::Device}, "special file"},
                      UnsafeZipCase{"fifo", {"pipe", "", ZipEntry::Kind::Fifo}, "special file"},
                      UnsafeZipCase{"another asset", {"data/a.txt", "evil"}, "takes the place of another file"},
                      UnsafeZipCase{"folder of another asset", {"data", "evil"}, "takes the place of another file"},
                      UnsafeZipCase{"the manifest", {"manifests/package.manifest", "{}"}, "takes the place"},
                      UnsafeZipCase{"oversized", {"zeros.bin", std::string(2 * 1024 * 1024, '\0')}, "unpacks to"}),
    caseName<UnsafeZipCase>);

// One way a server can answer a request for the rest of a file, and whether the bytes already on
// disk are still of use after that answer.
struct ResumeCase {
    const char* name;
    RangeMode mode;
    /// Whether the resumed run finishes at once, or fails the file and finishes on the retry.
    bool finishesAtOnce;
};

void PrintTo(const ResumeCase& resume, std::ostream* out) { *out << resume.name; }

class InterruptedUpdateTest : public AssetDownloaderTest, public ::testing::WithParamInterface<ResumeCase> {};

// An update broken off in one run is picked up by a new downloader, which may know only what is on
// disk. Files that arrived whole must not be requested again, and the broken one must be asked for
// from where it stopped.
TEST_P(InterruptedUpdateTest, LeavesTheOldPackageAndResumesAtTheNextStart) {
    bundle("1.0.0");
    publish("1.1.0", {{"data/a.txt", "version 1.1"}});
    ASSERT_EQ(update(*start()).back().event.code, Code::UpdateFinished);

    const std::string big(200 * 1024, 'q');
    publish("1.2.0", {{"data/a.txt", "version 1.2"}, {"data/big.bin", big}, {"data/c.txt", "c"}});
    // Only the first request for the file is cut off, so the next start meets a server that sends
    // it properly or in the range mode of the case.
    server_.failOnce("data/big.bin", Fault::CloseMidBody);
    auto interrupted = start();
    EXPECT_EQ(update(*interrupted).back().event.code, Code::UpdateFailed);
    // The previous package is untouched and still what the game reads.
    EXPECT_EQ(resource("data/a.txt"), "version 1.1");
    EXPECT_EQ(interrupted->getLocalManifest()->getVersion(), "1.1.0");

    // The application stops here; the next start resumes from the staging folder.
    interrupted.reset();
    // Set only now, so that the first run is the same in all the cases and they differ only in how
    // the resumed request is answered.
    server_.setRangeMode(GetParam().mode);
    server_.clearRequests();
    auto resumed = start();
    EXPECT_EQ(resumed->getLocalManifest()->getVersion(), "1.1.0");
    auto events = update(*resumed);
    EXPECT_TRUE(server_.requestsFor("data/a.txt").empty());
    EXPECT_TRUE(server_.requestsFor("data/c.txt").empty());
    const auto bigRequests = server_.requestsFor("data/big.bin");
    ASSERT_EQ(bigRequests.size(), 1u);
    // The connection was closed halfway: of 200 * 1024 = 204800 bytes 102400 arrived, so the
    // header asks for bytes=102400-.
    EXPECT_EQ(bigRequests[0].range, "bytes=" + std::to_string(big.size() / 2) + "-");
    // A reply for a different range cannot be joined to the half on disk. The file fails, and the
    // retry asks for it from the start with no range at all.
    if (!GetParam().finishesAtOnce) {
        EXPECT_EQ(events.back().event.code, Code::UpdateFailed);
        events = run([&] { resumed->downloadFailedAssets(); });
        EXPECT_EQ(server_.requestsFor("data/big.bin").back().range, ""); // started over
    }
    EXPECT_EQ(events.back().event.code, Code::UpdateFinished) << events.back().event.message;
    EXPECT_EQ(resource("data/a.txt"), "version 1.2");
    EXPECT_EQ(resource("data/big.bin"), big);
}

INSTANTIATE_TEST_SUITE_P(Ranges, InterruptedUpdateTest,
                         ::testing::Values(ResumeCase{"Resumed206", RangeMode::Honour, true},
                                           ResumeCase{"Restarted200", RangeMode::IgnoreWithWholeFile, true},
                                           ResumeCase{"WrongRange206", RangeMode::AnswerWrongRange, false}),
                         caseName<ResumeCase>);

// Each case breaks one step before any asset is fetched, and the ending must name the file that
// failed, the version file or the manifest. In every case the storage folder must not appear.
TEST_F(AssetDownloaderTest, ReportsEveryWayTheManifestsCanFail) {
    struct Case {
        const char* name;
        // Called in the loop and not while the list is built, since each case rewrites the same
        // application and package folders.
        std::function<void()> arrange;
        Code ending;
        std::string_view assetId;
        /// Part of the ending's message, when the code alone does not tell the cause.
        std::string_view reason = {};
    };
    const std::string refused = "http://127.0.0.1:" + std::to_string(network_testing::refusedPort()) + "/package/";
    const std::string md5 = engine::Md5::ofBytes("x");
    // The functions refer to the two strings above and to the fixture, so those have to outlive
    // the list. The look-alike case uses a host whose name merely begins like a loopback address;
    // a check of the first characters alone would let it through.
    const std::vector<Case> cases = {
        {"server down", [&] { bundle("1.0.0", {}, refused); }, Code::ManifestDownloadFailed,
         AssetDownloader::VersionFileId},
        {"version file missing", [&] { bundle("1.0.0"); }, Code::ManifestDownloadFailed,
         AssetDownloader::VersionFileId},
        {"version file not JSON",
         [&] {
             bundle("1.0.0");
             // No package is published here, so this staged reply is all the server has for the
             // version file.
             server_.stage("/package/version.manifest", {.contentType = "text/html", .body = "<html></html>"});
         },
         Code::ManifestParseFailed, AssetDownloader::VersionFileId},
        {"manifest fails with 500",
         [&] {
             bundle("1.0.0");
             publish("1.1.0", {{"a", "x"}});
             // Only the manifest is replaced. The version file still comes from the published
             // package and announces 1.1.0, so the update gets as far as asking for the manifest.
             server_.stage("/package/package.manifest", {.status = 500, .body = "oops"});
         },
         Code::ManifestDownloadFailed, AssetDownloader::ManifestFileId},
        {"clear text to a look-alike of loopback", [&] { bundle("1.0.0", {}, "http://127.evil.test/package/"); },
         Code::ManifestDownloadFailed, AssetDownloader::VersionFileId, "only to loopback"},
        {"version file with a number beyond a double",
         [&] {
             bundle("1.0.0");
             // The largest double is about 1.8e308, so 1e999 is valid JSON text whose value does
             // not fit. It has to be a parse failure even in a field beside the version.
             server_.stage("/package/version.manifest", {.body = R"({"version": "1.1.0", "size": 1e999})"});
         },
         Code::ManifestParseFailed, AssetDownloader::VersionFileId},
        {"manifest with a number beyond a double",
         [&] {
             bundle("1.0.0");
             publish("1.1.0", {{"a", "x"}});
             server_.stage("/package/package.manifest", {.body = R"({"version": "1.1.0", "assets": {"a": {"md5": ")" +
                                                                 md5 + R"(", "size": 1e999}}})"});
         },
         Code::ManifestParseFailed, AssetDownloader::ManifestFileId},
        {"version out of range",
         [&] {
             bundle("1.0.0");
             // A part of a version has to fit its integer: 99999999999 is larger than the
             // 4294967295 that 32 bits can hold.
             server_.stage("/package/version.manifest", {.body = R"({"version": "99999999999.0"})"});
         },
         Code::ManifestParseFailed, AssetDownloader::VersionFileId},
        {"asset that is also the folder of another",
         [&] {
             bundle("1.0.0");
             publish("1.1.0", {{"a", "x"}});
             // The path d would have to be a file and also the folder holding d/e, which no disk
             // can store, so the manifest is refused before any download starts.
             server_.stage("/package/package.manifest",
                           {.body = R"({"version": "1.1.0", "packageUrl": ")" + server_.packageUrl() +
                                    R"(", "assets": {"d": {"md5": ")" + md5 + R"(", "size": 1}, "d/e": {"md5": ")" +
                                    md5 + R"(", "size": 1}}})"});
         },
         Code::ManifestParseFailed, AssetDownloader::ManifestFileId},
        {"manifest that never arrives",
         [&] {
             bundle("1.0.0");
             publish("1.1.0", {{"a", "x"}});
             // The request is accepted but never answered, so only the no-progress limit set below
             // can end this case.
             server_.stage("/package/package.manifest", {.fault = Fault::NoReply});
         },
         Code::ManifestDownloadFailed, AssetDownloader::ManifestFileId},
        {"manifest with an unsafe path",
         [&] {
             bundle("1.0.0");
             publish("1.1.0", {{"a", "x"}});
             server_.stage("/package/package.manifest",
                           {.body = R"({"version": "1.1.0", "packageUrl": ")" + server_.packageUrl() +
                                    R"(", "assets": {"../../x": {"md5": ")" + md5 + R"(", "size": 1}}})"});
         },
         Code::ManifestParseFailed, AssetDownloader::ManifestFileId},
    };
    // Long enough that a loaded machine never starves a reply that is coming; the cases that never reply wait it out.
    settings_.timeouts.noProgress = std::chrono::seconds(2);
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.arrange();
        // Created after the case is arranged, because the local manifest is already loaded when
        // start() returns.
        auto downloader = start();
        const auto events = update(*downloader);
        EXPECT_EQ(events.back().event.code, testCase.ending);
        EXPECT_EQ(events.back().event.assetId, testCase.assetId);
        EXPECT_FALSE(events.back().event.message.empty());
        // An empty reason is found at position 0, so cases without one pass here and rest on the
        // code and the asset alone.
        EXPECT_NE(events.back().event.message.find(testCase.reason), std::string::npos) << events.back().event.message;
        EXPECT_FALSE(fs::exists(storagePath_));
        // Both steps keep a case from leaking into the next: a staged reply would go on answering,
        // and a package left behind would give a case about a missing version file a version file
        // to find.
        server_.clearStaged();
        fs::remove_all(packageFolder_);
    }
}

// Checks a write failure apart from a wrong md5: it is reported as an updating error, and the same
// downloader must be able to finish once there is space.
TEST_F(AssetDownloaderTest, AFullDiskIsAnUpdatingErrorThatLeavesTheOldPackageAndARetryCompletes) {
    // In this style the child runs the test program again up to the statement below instead of
    // being a bare fork. A fork would copy a process with running threads, of which only one
    // survives, and locks held by the others would stay locked.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    bundle("1.0.0", {{"data/a.txt", "bundled a"}});
    publish("1.1.0", {{"data/a.txt", "new a"}, {"data/big.bin", std::string(512 * 1024, 'b')}, {"data/z.txt", "z"}});
    folder_.write("package/data/a.txt", "damaged"); // fails its md5 before the disk fills up
    // Carries the number of the failed expectation out as the exit status, so a failure names its
    // step. Leaving through _Exit skips destructors and exit handlers in the child.
    EXPECT_EXIT(std::_Exit(updateOnAFullDiskThenRetry()), ::testing::ExitedWithCode(0), "");
}

// No bundle() here, so there is neither a version to compare nor a URL to ask, and the server must
// see no request.
TEST_F(AssetDownloaderTest, WithoutALocalManifestTheUpdateEndsAtOnce) {
    auto downloader = start();
    EXPECT_FALSE(downloader->isLocalManifestLoaded());
    EXPECT_EQ(codesWithoutProgress(update(*downloader)), std::vector<Code>{Code::NoLocalManifest});
    EXPECT_TRUE(server_.requests().empty());
}

// The caller keeps no reference of its own, so the downloader has to stay alive by itself until
// its work is done, or the ending event would never come.
TEST_F(AssetDownloaderTest, AFinishedPackageIsKeptWhileTheDownloaderWorks) {
    bundle("1.0.0");
    publish("1.1.0", {{"data/a.txt", "a"}});
    bool finished = false;
    {
        AssetDownloader* downloader = AssetDownloader::create(manifestPath, storagePath_);
        // Once true the flag stays true, whatever events follow the ending.
        downloader->addEventListener([&finished](const AssetDownloadEvent& event) {
            finished = finished || event.code == Code::UpdateFinished;
        });
        downloader->update();
        // The scene lets go of it at once: the work still runs to its end.
    }
    stepFramesUntil([&] { return finished; });
    EXPECT_TRUE(finished);
}

/// The folders in the storage folder besides the pointer file.
std::vector<std::string> storedVersions(const std::string& storagePath) {
    std::vector<std::string> names;
    // With the error code a storage folder that does not exist gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(storagePath, error))
        if (entry.path().filename() != "current") names.push_back(entry.path().filename().string());
    return names;
}

// Storing a new version over an old one would fail where a file stands in the place of a folder,
// or the other way round. Across the three versions data/x goes from file to folder to file while
// data/y does the opposite.
TEST_F(AssetDownloaderTest, APathThatTurnsFromFileToFolderAndBackUpdatesCleanly) {
    bundle("1.0.0", {{"data/bundled.txt", "bundled"}});
    const std::vector<std::pair<std::string, Files>> versions = {
        {"1.1.0", {{"data/x", "x as a file"}, {"data/y/z.txt", "z in folder y"}, {"data/old.txt", "old"}}},
        {"1.2.0", {{"data/x/inner.txt", "inner of folder x"}, {"data/y", "y as a file"}}},
        {"1.3.0", {{"data/x", "x a file again"}, {"data/y/z.txt", "z again"}}},
    };
    for (const auto& [version, files] : versions) {
        SCOPED_TRACE(version);
        publish(version, files);
        engine::FileUtils::getInstance().setSearchPaths({""});
        auto downloader = start();
        const auto events = update(*downloader);
        ASSERT_EQ(events.back().event.code, Code::UpdateFinished) << events.back().event.message;
        EXPECT_EQ(downloader->getLocalManifest()->getVersion(), version);
        for (const auto& [path, content] : files)
            EXPECT_EQ(resource(path), content) << path;
        EXPECT_EQ(resource("data/bundled.txt"), "bundled");
        // Only what this version lists is there: nothing of the shapes before it.
        std::size_t stored = 0;
        // The manifest stored with the version is left out of the count, so what remains must
        // equal the files the version lists. For 1.2.0 that is 2; a leftover data/old.txt would
        // make it 3.
        for (const auto& entry : fs::recursive_directory_iterator(downloader->getPackagePath()))
            stored += entry.is_regular_file() && entry.path().filename() != "package.manifest";
        EXPECT_EQ(stored, files.size());
        EXPECT_FALSE(fs::exists(folder_.path() + "writable/downloaded.staging"));
    }
    // The next start finds the last version and removes the ones it replaced.
    engine::FileUtils::getInstance().setSearchPaths({""});
    auto next = start();
    EXPECT_EQ(next->getLocalManifest()->getVersion(), "1.3.0");
    EXPECT_EQ(codesWithoutProgress(update(*next)), std::vector<Code>{Code::AlreadyUpToDate});
    // The replaced versions stay on disk during the updates above. After this start and its check
    // only the one in use is left.
    EXPECT_EQ(storedVersions(storagePath_).size(), 1u);
    EXPECT_EQ(resource("data/x"), "x a file again");
}

// An application update can bring a bundle newer than what was downloaded before. The stored files
// must then stop overriding the bundle, or the new application would run with old data.
TEST_F(AssetDownloaderTest, ANewerBundleFromAnApplicationUpdateTakesOverFromTheStoredVersion) {
    bundle("1.0.0");
    publish("1.1.0", {{"data/a.txt", "stored 1.1"}});
    ASSERT_EQ(update(*start()).back().event.code, Code::UpdateFinished);

    // The bundle now holds 1.5.0 while the storage folder still holds 1.1.0 with another
    // data/a.txt.
    bundle("1.5.0", {{"data/a.txt", "bundled 1.5"}});
    publish("1.5.0", {{"data/a.txt", "bundled 1.5"}});
    engine::FileUtils::getInstance().setSearchPaths({""});
    auto downloader = start();
    EXPECT_EQ(downloader->getLocalManifest()->getVersion(), "1.5.0");
    // An empty path means that no stored version is in use and files come from the bundle.
    EXPECT_EQ(downloader->getPackagePath(), "");
    EXPECT_EQ(codesWithoutProgress(update(*downloader)), std::vector<Code>{Code::AlreadyUpToDate});
    EXPECT_EQ(resource("data/a.txt"), "bundled 1.5");

    // The next version keeps what the bundle already holds and stores only the rest.
    publish("1.6.0", {{"data/a.txt", "bundled 1.5"}, {"data/b.txt", "new in 1.6"}});
    server_.clearRequests();
    EXPECT_EQ(update(*downloader).back().event.code, Code::UpdateFinished);
    EXPECT_TRUE(server_.requestsFor("data/a.txt").empty());
    EXPECT_EQ(resource("data/a.txt"), "bundled 1.5");
    EXPECT_EQ(resource("data/b.txt"), "new in 1.6");
    // A stored version can lean on the bundle: data/a.txt is listed in 1.6.0 but found only in the
    // application, so the package folder alone need not be complete.
    EXPECT_FALSE(fs::exists(downloader->getPackagePath() + "data/a.txt"));
}

// What a start at this very moment would find: the version in use, and
// whether every file of it is there as its manifest says, and nothing else.
struct Observation {
    std::string version;
    bool whole = false;
};

// Uses the downloader's own start-up to pick the version, so it sees what the game would see, then
// checks the files separately. It counts only files stored in the package folder, so it suits a
// package of which the application bundles nothing.
Observation observeStoredPackage(const std::string& storagePath) {
    engine::RefPtr<AssetDownloader> downloader(AssetDownloader::create(manifestPath, storagePath));
    const engine::AssetManifest* manifest = downloader->getLocalManifest();
    Observation seen{manifest ? manifest->getVersion() : "", false};
    const std::string folder = downloader->getPackagePath();
    // With only the bundle in use there is no stored package to judge, so whole stays false.
    if (folder.empty() || !manifest) return seen;
    seen.whole = std::all_of(manifest->getAssets().begin(), manifest->getAssets().end(), [&](const auto& asset) {
        return engine::Md5::ofFile(folder + asset.first) == asset.second.md5;
    });
    // The md5 check finds lost or damaged files, the count finds extra ones. For the 121 assets of
    // the kill test the folder must hold exactly 122 files, the manifest included.
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files += entry.is_regular_file();
    seen.whole = seen.whole && files == manifest->getAssets().size() + 1; // and the manifest itself
    return seen;
}

// The child calls exec straight after the fork, since little else may be done in a copy of a
// process with several threads. Its id goes back to the caller, who has to wait for it.
pid_t startUpdateProcess(const std::string& application, const std::string& storage) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(PACKAGE_UPDATE_PROGRAM, PACKAGE_UPDATE_PROGRAM, application.c_str(), storage.c_str(),
                static_cast<char*>(nullptr));
        // Reached only when the program could not be started. The status 127 is what shells use
        // for that, and _Exit keeps the child from running the exit handlers of the test program.
        std::_Exit(127);
    }
    return child;
}

/// Runs the update in a process of its own to its end, however long that takes here; its exit status.
int runUpdateProcess(const std::string& application, const std::string& storage) {
    const pid_t child = startUpdateProcess(application, storage);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A process ended by a signal has no exit status and gives -1, so a crash cannot pass for
    // success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Starts the update in a process of its own and kills it after `delay`; its exit status when it ended first.
std::optional<int> runUpdateProcessKilledAfter(const std::string& application, const std::string& storage,
                                               std::chrono::milliseconds delay) {
    const pid_t child = startUpdateProcess(application, storage);
    const auto deadline = std::chrono::steady_clock::now() + delay;
    int status = 0;
    do {
        // With WNOHANG the call returns 0 while the child still runs. The loop tests its condition
        // last, so the child is looked at once even when the delay has already passed.
        if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    // No value means the kill was sent. The child may have ended just before it; the kill then
    // does no harm, because an id that was not waited for is not given to another process.
    return std::nullopt;
}

// Kills real update processes at many points and checks after each one that the storage folder
// holds either the version from before or the new one, complete in both cases. A killed run also
// leaves its unfinished work for the next round to continue.
TEST_F(AssetDownloaderTest, AnUpdateKilledAtAnyMomentLeavesOneWholeVersion) {
    bundle("1.0.0");
    // Two shapes of the package: each path a file in one, a folder in the other.
    const auto shape = [](int version) {
        Files files;
        for (int i = 0; i < 120; ++i) {
            const std::string name = "data/f" + std::to_string(i);
            // Even versions have data/f7 as a file, odd ones have it as the folder of
            // data/f7/inner.txt. The version number in the text gives each version its own md5, so
            // a file kept from the wrong version is noticed.
            files[version % 2 == 0 ? name : name + "/inner.txt"] = "version " + std::to_string(version) + " " + name;
        }
        // The letter changes with the number, b for version 1 and c for version 2, so this large
        // file has to be fetched anew for each following version.
        files["data/big.bin"] = std::string(200'000, static_cast<char>('a' + version % 26));
        return files;
    };
    int published = 1;
    publish("1." + std::to_string(published) + ".0", shape(published));
    ASSERT_EQ(update(*start()).back().event.code, Code::UpdateFinished);

    const std::string application = folder_.path() + "app";
    // The kill moments are fractions of how long one whole update takes here, so a slow
    // machine or an instrumented build still kills both before and after the switch.
    ++published;
    publish("1." + std::to_string(published) + ".0", shape(published));
    const auto started = std::chrono::steady_clock::now();
    // A calibration run that is left to finish. It must succeed, as its duration sets the moments
    // of the kills.
    ASSERT_EQ(runUpdateProcess(application, storagePath_), 0);
    const auto wholeUpdate =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(observeStoredPackage(storagePath_).version, "1." + std::to_string(published) + ".0");
    std::vector<std::chrono::milliseconds> delays;
    // Thirteen moments; the last two lie beyond the measured time, so runs may also end by
    // themselves. A run of 50 ms gives 50 * 1 / 100 = 0 for the first in whole milliseconds, which
    // is raised to 1.
    for (const int percent : {1, 3, 6, 10, 15, 20, 30, 40, 55, 70, 90, 120, 150}) {
        delays.push_back(std::max(std::chrono::milliseconds(1), wholeUpdate * percent / 100));
    }
    int installedByAKilledRun = 0;
    for (int round = 0; round < 48; ++round) {
        Observation before = observeStoredPackage(storagePath_);
        // A new version is published only once the newest is installed. After a kill that came too
        // early the next round goes on with the same version.
        if (before.version == "1." + std::to_string(published) + ".0") {
            ++published;
            publish("1." + std::to_string(published) + ".0", shape(published));
        }
        // After each sweep of kill moments one run goes to its end, so new versions keep coming
        // however the machine's pace shifts the moments against the calibration.
        const std::size_t moment = round % (delays.size() + 1);
        // The moments repeat every 14 rounds: 0 to 12 are kills, 13 is a run without one. In 48
        // rounds that makes full runs in rounds 13, 27 and 41.
        const auto ended = moment == delays.size()
                               ? std::optional<int>(runUpdateProcess(application, storagePath_))
                               : runUpdateProcessKilledAfter(application, storagePath_, delays[moment]);
        const Observation after = observeStoredPackage(storagePath_);
        SCOPED_TRACE("round " + std::to_string(round) + ", version " + after.version);
        ASSERT_TRUE(after.whole);
        // Together with the check above this says that the switch happens in one step: nothing
        // between the two versions is ever in use.
        ASSERT_TRUE(after.version == before.version || after.version == "1." + std::to_string(published) + ".0");
        // Counts the kills that came after the switch to the new version but before the process
        // had ended.
        if (!ended && after.version != before.version) ++installedByAKilledRun;
        if (ended) {
            EXPECT_EQ(*ended, 0);
        }
    }
    // Left alone, the next start finishes the newest version.
    EXPECT_EQ(runUpdateProcess(application, storagePath_), 0);
    const Observation last = observeStoredPackage(storagePath_);
    EXPECT_TRUE(last.whole);
    EXPECT_EQ(last.version, "1." + std::to_string(published) + ".0");
    // Holds even if no killed run installs anything. The calibration leaves the number at 2, round
    // 0 makes it 3, and the rounds after the three full runs make it 4, 5 and 6.
    EXPECT_GT(published, 3) << "the runs left to their end installed a version each";
    RecordProperty("versionsPublished", published);
    // Recorded and not checked, since how many kills fall after the switch depends on the speed of
    // the machine.
    RecordProperty("installedByAKilledRun", installedByAKilledRun);
}

// The manifest is written from the altered archive, so its md5 matches and the download succeeds.
// The false size can come to light only while unpacking, when the entry before it may already be
// on disk.
TEST_F(AssetDownloaderTest, AnArchiveRefusedMidwayLeavesNothingForTheNextVersion) {
    // A file of the application that no manifest lists, and an archive that
    // would override it before one of its entries turns out to lie about its size.
    folder_.write("app/stills/one.txt", "bundled one");
    bundle("1.0.0");
    const std::string zip = folder_.path() + "pack.zip";
    network_testing::writeZip(zip,
                              {{"stills/one.txt", "from the archive"}, {"stills/big.bin", std::string(200'000, 'b')}});
    publish("1.1.0",
            {{"data/a.txt", "a"},
             {"pack.zip", network_testing::withDeclaredSize(network_testing::readFile(zip), "stills/big.bin", 100)}});
    auto downloader = start();
    const auto refused = update(*downloader);
    EXPECT_EQ(refused.back().event.code, Code::DecompressError);
    EXPECT_NE(refused.back().event.message.find("declares"), std::string::npos) << refused.back().event.message;
    // If the staging folder survived, stills/one.txt from the archive could be carried into the
    // next version although no manifest lists it.
    EXPECT_FALSE(fs::exists(folder_.path() + "writable/downloaded.staging"));

    publish("1.2.0", {{"data/a.txt", "a"}});
    engine::FileUtils::getInstance().setSearchPaths({""});
    const auto next = update(*start());
    EXPECT_EQ(next.back().event.code, Code::UpdateFinished) << next.back().event.message;
    EXPECT_EQ(resource("stills/one.txt"), "bundled one");
}

// A change to the settings that makes the same three archives too large, with the ending and
// message expected for it. The two limits end in different codes: one concerns the package, the
// other the device.
struct ArchiveRoomCase {
    const char* name;
    std::function<void(engine::AssetDownloaderSettings&)> limit;
    Code ending;
    const char* reason;
};

void PrintTo(const ArchiveRoomCase& room, std::ostream* out) { *out << room.name; }

class ArchiveRoomTest : public AssetDownloaderTest, public ::testing::WithParamInterface<ArchiveRoomCase> {};

// Three archives of 400 KiB each (a few hundred bytes served): each within its own limit.
TEST_P(ArchiveRoomTest, IsDecidedBeforeAnythingIsUnpacked) {
    // Starts with an ordinary file, so the package also has something that could be stored; the
    // checks below expect that not even this one is.
    Files files{{"data/a.txt", "a"}};
    for (const char* name : {"one", "two", "three"}) {
        const std::string zip = folder_.path() + name + ".zip";
        network_testing::writeZip(zip, {{std::string(name) + "/zeros.bin", std::string(400 * 1024, '\0')}});
        files.emplace(std::string(name) + ".zip", network_testing::readFile(zip));
    }
    bundle("1.0.0");
    publish("1.1.0", files);
    // Each archive unpacks to 400 KiB and stays below this limit, so only the sum of the three can
    // cause the refusal.
    settings_.maxUnpackedBytesPerZip = 512 * 1024;
    // Applied before start(), which hands the settings to the downloader.
    GetParam().limit(settings_);
    const auto events = update(*start());
    EXPECT_EQ(events.back().event.code, GetParam().ending);
    EXPECT_NE(events.back().event.message.find(GetParam().reason), std::string::npos) << events.back().event.message;
    EXPECT_TRUE(log_.contains(GetParam().reason));
    EXPECT_FALSE(fs::exists(storagePath_));
    EXPECT_FALSE(fs::exists(folder_.path() + "writable/downloaded.staging"));
    EXPECT_EQ(resource("one/zeros.bin"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ArchiveRoomTest,
    ::testing::Values(ArchiveRoomCase{"more than a version may unpack",
                                      [](engine::AssetDownloaderSettings& settings) {
                                          // This is 1048576 bytes, while three times 409600 makes
                                          // 1228800. Two archives would still fit, so the third is
                                          // the one that goes over.
                                          settings.maxUnpackedBytesPerVersion = 1 << 20;
                                      },
                                      Code::DecompressError,
                                      "3 archives unpack to 1228800 bytes together, more than 1048576"},
                      ArchiveRoomCase{"more than the disk has free",
                                      [](engine::AssetDownloaderSettings& settings) {
                                          // Asks to keep as many bytes free as the whole disk
                                          // holds, which cannot be met however empty it is. The
                                          // case thus gives the same result on any machine.
                                          settings.keepFreeBytes = fs::space(fs::temp_directory_path()).capacity;
                                      },
                                      Code::UpdatingError, "the archives unpack to 1228800 bytes and"}),
    caseName<ArchiveRoomCase>);

// Tests the extractor alone, where the partly written file can still be seen. The downloader's
// tests see only that the staging folder is gone.
TEST(ZipExtractorTest, StopsWritingAnEntryAtTheSizeItDeclares) {
    testing_support::TemporaryFolder folder;
    const std::string honest = folder.path() + "honest.zip";
    network_testing::writeZip(honest, {{"big.bin", std::string(300'000, 'z')}});
    // The header now claims 1000 bytes for an entry that unpacks to 300000. The limit of 1048576
    // passed below is above both, so only the false claim can cause the refusal.
    folder.write("lying.zip", network_testing::withDeclaredSize(network_testing::readFile(honest), "big.bin", 1000));
    std::string error;
    const auto result =
        engine::ZipExtractor::extract(folder.path() + "lying.zip", folder.path() + "out", 1 << 20, nullptr, error);
    EXPECT_EQ(result, engine::ExtractResult::Refused);
    EXPECT_NE(error.find("1000 bytes it declares"), std::string::npos) << error;
    // A refused archive can leave a partial file of at most the declared size, so the caller has
    // to discard the output folder. The size call throws if the file is absent, so the test also
    // expects that writing had begun.
    EXPECT_LE(fs::file_size(folder.path() + "out/big.bin"), 1000u);
}

// Archives made by some tools do not say what kind of file an entry is. The refusal of links and
// devices must not extend to these, which count as ordinary files.
TEST_F(AssetDownloaderTest, AcceptsArchiveEntriesWithoutFileTypeBits) {
    const std::string zip = folder_.path() + "plain.zip";
    network_testing::writeZip(zip, {{"stills/", "", ZipEntry::Kind::Directory},
                                    {"stills/one.txt", "one", ZipEntry::Kind::PlainFile},
                                    {"stills/deep/two.txt", "two", ZipEntry::Kind::PlainFile}});
    bundle("1.0.0");
    publish("1.1.0", {{"plain.zip", network_testing::readFile(zip)}});
    const auto events = update(*start());
    EXPECT_EQ(events.back().event.code, Code::UpdateFinished) << events.back().event.message;
    EXPECT_EQ(resource("stills/one.txt"), "one");
    EXPECT_EQ(resource("stills/deep/two.txt"), "two");
}

TEST_F(AssetDownloaderTest, AReplyStartingWithAFoldedHeaderLineBreaksNoLaterTransfer) {
    bundle("1.0.0");
    publish("1.1.0", {{"data/a.txt", "a"}});
    // Read after publish(), because the raw reply below has to state the exact length of this
    // manifest.
    const std::string manifest = network_testing::readFile(packageFolder_ + "package.manifest");
    // Some libcurl releases free header memory a reused handle still uses after such a reply.
    server_.stage("/package/package.manifest",
                  {.body = "HTTP/1.1 200 OK\r\n\tX-Folded: continued\r\nContent-Length: " +
                           std::to_string(manifest.size()) + "\r\nConnection: close\r\n\r\n" + manifest,
                   .fault = Fault::Raw});
    auto downloader = start();
    const Code first = update(*downloader).back().event.code;
    // Whether such a reply is accepted is up to the libcurl in use, so both results are allowed
    // for this run.
    EXPECT_TRUE(first == Code::ManifestDownloadFailed || first == Code::UpdateFinished) << static_cast<int>(first);
    server_.clearStaged();
    // Goes on with the same downloader, so that its later transfers follow the odd reply. The
    // first round may install the version, and a round after that finds it up to date.
    for (int round = 0; round < 2; ++round) {
        const auto events = update(*downloader);
        EXPECT_TRUE(events.back().event.code == Code::UpdateFinished ||
                    events.back().event.code == Code::AlreadyUpToDate);
    }
    EXPECT_EQ(resource("data/a.txt"), "a");
}

// None of these replies ends in a useful way by itself. Slow or silent ones have to be stopped by
// the no-progress limit and the endless one by a cap on its size, and the failure must stay with
// the one file.
TEST_F(AssetDownloaderTest, EveryDownloadEndsHoweverTheServerBehaves) {
    settings_.timeouts.noProgress = std::chrono::seconds(2);
    // A transfer fails when fewer than 64 bytes arrive within 2 seconds. At 2.5 bytes a second
    // only about 5 do, so a connection that is merely alive does not count as progress.
    settings_.timeouts.progressBytes = 64;
    struct Case {
        const char* name;
        network_testing::StagedReply reply;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"trickled at 2.5 bytes a second",
         {.contentType = "application/octet-stream", .body = std::string(1000, 'n'), .fault = Fault::Trickle},
         "less than 64 bytes in 2 s"},
        {"stalled after its headers", {.body = std::string(1000, 'n'), .fault = Fault::StallAfterHeaders}, "in 2 s"},
        {"never answered", {.fault = Fault::NoReply}, "in 2 s"},
        {"an endless error page", {.status = 404, .fault = Fault::EndlessBody}, "cut off at 65536 bytes"},
    };
    bundle("1.0.0", {{"data/a.txt", "bundled a"}});
    // The published data/a.txt is the same 1000 letters that the slow replies send, so those cases
    // fail for their pace and not for a wrong md5.
    publish("1.1.0", {{"data/a.txt", std::string(1000, 'n')}, {"data/b.txt", "b"}});
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        server_.stage("/package/data/a.txt", testCase.reply);
        // The log grows over all the cases, and "in 2 s" is part of the first case's message as
        // well. Only lines added since this point may count, or an earlier case could satisfy a
        // later one.
        const std::size_t linesBefore = log_.lines().size();
        auto downloader = start();
        const auto events = update(*downloader);
        EXPECT_EQ(events.back().event.code, Code::UpdateFailed);
        EXPECT_EQ(downloader->getFailedAssets(), std::vector<std::string>{"data/a.txt"});
        const std::vector<std::string>& lines = log_.lines();
        EXPECT_TRUE(
            std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                        [&](const std::string& line) { return line.find(testCase.reason) != std::string::npos; }))
            << testCase.reason;
        EXPECT_EQ(resource("data/a.txt"), "bundled a");
    }
    // The endless page was left after its cap (and what the sockets buffer).
    EXPECT_LT(server_.endlessBytesSent(), 16u * 1024 * 1024);
}

TEST_F(AssetDownloaderTest, AFileWhoseServerRefusesTheConnectionIsLoggedWithTheConnectionError) {
    bundle("1.0.0");
    publish("1.1.0", {{"data/a.txt", "a"}});
    // The manifests come from the server; the files are on a host where nothing listens.
    const std::string refused = "http://127.0.0.1:" + std::to_string(network_testing::refusedPort()) + "/package/";
    std::string error;
    // Writes the manifests again over the same files, now naming a host that refuses connections.
    // The bundled manifest still points at the working server, so only the asset download fails.
    ASSERT_TRUE(devserver::PackageManifestWriter::write(
        {.folder = packageFolder_, .version = "1.1.0", .packageUrl = refused}, error))
        << error;
    EXPECT_EQ(update(*start()).back().event.code, Code::UpdateFailed);
    const std::vector<std::string>& lines = log_.lines();
    const auto warning = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("package update: data/a.txt") != std::string::npos;
    });
    ASSERT_NE(warning, lines.end());
    // There was no reply, so a status in the log would send a reader looking in the wrong place.
    EXPECT_EQ(warning->find("HTTP status"), std::string::npos) << *warning;
    // The first letter is left out so that both Connect and connect match.
    EXPECT_NE(warning->find("onnect"), std::string::npos) << *warning;
}

// Files of an installed version can vanish or be cut short while its number stays current. The
// next update has to notice this although the server offers nothing newer, and fetch just those
// files.
TEST_F(AssetDownloaderTest, FilesMissingFromTheVersionInUseAreFetchedAgainAtTheNextStart) {
    bundle("1.0.0", {{"data/bundled.txt", "bundled"}});
    publish("1.1.0", {{"data/a.txt", "a"}, {"data/b.txt", "b"}, {"data/c.txt", "c"}, {"data/bundled.txt", "bundled"}});
    ASSERT_EQ(update(*start()).back().event.code, Code::UpdateFinished);
    // Twice, so a repaired version can be repaired again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // This start serves only to learn where the version is stored; the path is asked for in
        // each round because a repair may put it somewhere else.
        const std::string installed = start()->getPackagePath();
        ASSERT_FALSE(installed.empty());
        ASSERT_TRUE(fs::remove(installed + "data/b.txt"));
        // Turns the absolute path into one relative to the temporary folder, as write() takes it.
        // The new text is 3 bytes long where the manifest lists 1.
        folder_.write(installed.substr(folder_.path().size()) + "data/c.txt", "cut");
        server_.clearRequests();
        engine::FileUtils::getInstance().setSearchPaths({""});
        auto downloader = start();
        const auto events = update(*downloader);
        ASSERT_EQ(events.back().event.code, Code::UpdateFinished) << events.back().event.message;
        // Removed and altered files are treated alike, and the untouched data/a.txt is left out.
        EXPECT_EQ(updatedAssets(events), (std::vector<std::string>{"data/b.txt", "data/c.txt"}));
        EXPECT_TRUE(server_.requestsFor("data/a.txt").empty());
        EXPECT_TRUE(server_.requestsFor("data/bundled.txt").empty()) << "the application has it";
        EXPECT_EQ(downloader->getLocalManifest()->getVersion(), "1.1.0");
        EXPECT_EQ(resource("data/a.txt"), "a");
        EXPECT_EQ(resource("data/b.txt"), "b");
        EXPECT_EQ(resource("data/c.txt"), "c");
        EXPECT_EQ(resource("data/bundled.txt"), "bundled");
    }
    // Whole again: the next start asks only for the version file.
    server_.clearRequests();
    engine::FileUtils::getInstance().setSearchPaths({""});
    EXPECT_EQ(codesWithoutProgress(update(*start())), std::vector<Code>{Code::AlreadyUpToDate});
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests()[0].path, "/package/version.manifest");
}

// The cancel is made while a transfer hangs, which is the case where it could wait longest. It
// must send one ending, leave the old version in use and leave the downloader fit for another
// update.
TEST_F(AssetDownloaderTest, ACancelledUpdateEndsAtOnceAndKeepsThePackageInUse) {
    bundle("1.0.0");
    publish("1.1.0", {{"data/a.txt", "version 1.1"}});
    ASSERT_EQ(update(*start()).back().event.code, Code::UpdateFinished);
    publish("1.2.0", {{"data/a.txt", "version 1.2"}, {"data/stuck.bin", std::string(1000, 's')}});
    server_.stage("/package/data/stuck.bin", {.body = std::string(1000, 's'), .fault = Fault::StallAfterHeaders});

    auto downloader = start();
    downloader->cancel(); // idle: nothing to stop
    // Frames are stepped inside the action until the server has seen the request for the stuck
    // file. A cancel made sooner might come before any asset transfer had begun.
    const auto events = run([&] {
        downloader->update();
        stepFramesUntil([&] { return !server_.requestsFor("data/stuck.bin").empty(); });
        downloader->cancel();
    });
    EXPECT_EQ(events.back().event.code, Code::Cancelled);
    // Exactly one ending: the transfers being stopped must not add a failure of their own.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const Recorded& r) { return isEnding(r.event.code); }), 1);
    // Told within a few frames, not at the no-progress limit (20 s).
    EXPECT_LT(events.back().frame - events.front().frame, 600u);
    EXPECT_FALSE(downloader->isBusy());
    EXPECT_EQ(resource("data/a.txt"), "version 1.1");
    EXPECT_EQ(downloader->getLocalManifest()->getVersion(), "1.1.0");
    EXPECT_FALSE(fs::exists(folder_.path() + "writable/downloaded.staging"));

    // What arrived before the cancel is not fetched again.
    server_.clearStaged();
    server_.clearRequests();
    // The same downloader is used again, and data/a.txt needs no new request although the staging
    // folder is gone.
    EXPECT_EQ(update(*downloader).back().event.code, Code::UpdateFinished);
    EXPECT_TRUE(server_.requestsFor("data/a.txt").empty());
    EXPECT_EQ(resource("data/a.txt"), "version 1.2");
}

// The URL the game sets decides where the manifests are looked up, while the remote manifest
// decides where the files come from.
TEST_F(AssetDownloaderTest, AssetsComeFromThePackageUrlTheRemoteManifestNames) {
    // The manifests stay on the game's server; the package moved to another host (a CDN).
    FaultServer cdn;
    // Both servers offer the same folder, so either could deliver every file, and only their
    // request lists tell which one was asked.
    cdn.serveFolder(packageFolder_);
    bundle("1.0.0", {{"data/a.txt", "bundled a"}});
    publish("1.1.0", {{"data/a.txt", "version 1.1"}}, cdn.packageUrl());
    auto downloader = start();
    downloader->setPackageUrl(server_.packageUrl());
    EXPECT_EQ(update(*downloader).back().event.code, Code::UpdateFinished);
    EXPECT_EQ(resource("data/a.txt"), "version 1.1");
    EXPECT_FALSE(cdn.requestsFor("data/a.txt").empty());
    EXPECT_TRUE(server_.requestsFor("data/a.txt").empty());
    EXPECT_TRUE(cdn.requestsFor("package.manifest").empty()) << "the manifests come from where the game looks";
}

TEST_F(AssetDownloaderTest, AReleaseBuildFetchesNothingOverPlainHttp) {
    FaultServer cdn;
    cdn.serveFolder(packageFolder_);
    bundle("1.0.0", {{"data/a.txt", "bundled a"}});
    publish("1.1.0", {{"data/a.txt", "version 1.1"}}, cdn.packageUrl());
    // Applies to the whole process and is set before the downloader exists. It is allowed again
    // right after the run, because the other tests fetch from loopback over plain HTTP.
    engine::setPlainHttpToLoopbackAllowed(false);
    auto downloader = start();
    downloader->setPackageUrl(server_.packageUrl());
    const std::vector<Recorded> events = update(*downloader);
    engine::setPlainHttpToLoopbackAllowed(true);
    // The version file is the first thing asked for, so the update already ends there and neither
    // server sees a request.
    EXPECT_EQ(events.back().event.code, Code::ManifestDownloadFailed);
    EXPECT_NE(events.back().event.message.find("release build"), std::string::npos) << events.back().event.message;
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(cdn.requests().empty());
    EXPECT_EQ(resource("data/a.txt"), "bundled a");
}

// Runs the content folder of the source tree through the development server instead of made-up
// packages, so it fails when the shipped manifest and the package folder no longer fit together.
TEST(ShippedPackageTest, TheDevelopmentServerBringsTheShippedManifestUpToDate) {
    testing_support::TemporaryFolder folder;
    // Port 0 lets the system choose a free one, so the package URL can be asked for only after the
    // server has started.
    devserver::DevServer server({.port = 0,
                                 .databasePath = folder.path() + "accounts.sqlite",
                                 .packageFolder = testing_support::sourcePath("content/package")});
    ASSERT_TRUE(server.start());
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(testing_support::sourcePath("content"));
    files.setSearchPaths({"res"});
    engine::RefPtr<AssetDownloader> downloader(AssetDownloader::create(manifestPath, folder.path() + "downloaded"));
    ASSERT_TRUE(downloader->isLocalManifestLoaded());
    // Sends the manifest lookups to the server of this test instead of the address in the shipped
    // manifest.
    downloader->setPackageUrl(server.getPackageUrl());
    // Stays empty until an ending arrives, and an empty value equals no code, so the check below
    // also fails if the update never ends.
    std::optional<Code> ending;
    downloader->addEventListener([&ending](const AssetDownloadEvent& event) {
        if (isEnding(event.code)) ending = event.code;
    });
    downloader->update();
    stepFramesUntil([&ending] { return ending.has_value(); });
    EXPECT_EQ(ending, Code::UpdateFinished);
    // Compares full paths, since the image could also be found in the application: the copy in the
    // package folder has to be the one that wins.
    EXPECT_EQ(files.fullPathForFilename("images/still/1.png"), downloader->getPackagePath() + "images/still/1.png");
    EXPECT_TRUE(files.isFileExist("res_en/sounds/voice/login_01.mp3"));
    // There is no fixture here to do it, so the shared file lookup is put back by hand for the
    // tests that follow.
    files.setSearchPaths({""});
    files.setResourceRoot(".");
}

} // namespace
