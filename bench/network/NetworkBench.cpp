// The network pieces against the development server on 127.0.0.1:
// - LoginRequests: login requests per second with 8 always in flight;
// - ApplyPackage: update to a 200-file package (4 KiB each), from update()
//   to UpdateFinished, into an empty storage folder;
// - PackageBytes: update to a package of 4 files of 8 MiB, bytes per second;
//   CurlBytes: libcurl fetching the same files one after another into files,
//   as `curl` would, the yardstick for PackageBytes;
// - ShippedPackage: a first run's update to the game's own resource package
//   (content/package), bytes per second; CurlShippedPackage: libcurl
//   fetching its files one after another, the yardstick;
// - Frame/Idle and Frame/DuringDownload: one Director step over a scene of
//   200 moving nodes, without and with a package download running on the
//   worker (restarted whenever it finishes). The frames should cost the same.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <picojson.h>

#include <curl/curl.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/network/AssetDownloader.h"
#include "engine/platform/network/HttpClient.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/PackageManifestWriter.h"

namespace {

namespace fs = std::filesystem;
using Code = engine::AssetDownloadEventCode;

constexpr const char* manifestPath = "manifests/package.manifest";

// One development server and one package folder for the whole run.
struct Environment {
    testing_support::TemporaryFolder folder;
    std::unique_ptr<devserver::DevServer> server;

    Environment() {
        engine::setLogSink([](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
        });
        server = std::make_unique<devserver::DevServer>(devserver::DevServerSettings{
            .port = 0, .databasePath = folder.path() + "accounts.sqlite", .packageFolder = folder.path() + "package"});
        if (!server->start()) std::abort();
    }

    /// Publishes `count` files of `size` bytes as version 2.0.0 (once per shape).
    void publish(int count, std::size_t size) {
        fs::remove_all(folder.path() + "package");
        for (int i = 0; i < count; ++i)
            folder.write("package/data/file" + std::to_string(i) + ".bin", std::string(size, char('a' + i % 26)));
        publishFolder();
    }

    /// Publishes `count` files of `size` random bytes (they do not compress) as version 2.0.0.
    void publishRandom(int count, std::size_t size) {
        fs::remove_all(folder.path() + "package");
        std::mt19937_64 random(7);
        for (int i = 0; i < count; ++i) {
            std::string bytes(size, '\0');
            for (std::size_t at = 0; at + 8 <= size; at += 8) {
                const std::uint64_t word = random();
                std::memcpy(bytes.data() + at, &word, 8);
            }
            folder.write("package/data/big" + std::to_string(i) + ".bin", bytes);
        }
        publishFolder();
    }

    /// Publishes the game's own resource package as version 2.0.0. Returns its files' paths.
    std::vector<std::string> publishShipped() {
        fs::remove_all(folder.path() + "package");
        fs::copy(testing_support::sourcePath("content/package"), folder.path() + "package",
                 fs::copy_options::recursive);
        publishFolder();
        std::vector<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path() + "package")) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name != devserver::PackageManifestWriter::ManifestFileName &&
                name != devserver::PackageManifestWriter::VersionFileName)
                paths.push_back(fs::relative(entry.path(), folder.path() + "package").generic_string());
        }
        return paths;
    }

    /// The package folder as version 2.0.0, and the application's manifest at 1.0.0.
    void publishFolder() {
        std::string error;
        if (!devserver::PackageManifestWriter::write(
                {.folder = folder.path() + "package", .version = "2.0.0", .packageUrl = server->getPackageUrl()},
                error))
            std::abort();
        const std::string url = server->getPackageUrl();
        folder.write(std::string("app/") + manifestPath,
                     R"({"version": "1.0.0", "packageUrl": ")" + url + R"(", "remoteManifestUrl": ")" + url +
                         R"(package.manifest", "remoteVersionUrl": ")" + url + R"(version.manifest"})");
        engine::FileUtils::getInstance().setResourceRoot(folder.path() + "app");
        engine::FileUtils::getInstance().setSearchPaths({""});
    }

    /// A downloader on an empty storage folder, as on a first start.
    engine::RefPtr<engine::AssetDownloader> freshDownloader(std::optional<Code>& ending) {
        const std::string storage = folder.path() + "storage/";
        fs::remove_all(storage);
        engine::FileUtils::getInstance().setSearchPaths({""});
        engine::RefPtr<engine::AssetDownloader> downloader(engine::AssetDownloader::create(manifestPath, storage));
        downloader->addEventListener([&ending](const engine::AssetDownloadEvent& event) {
            if (event.code == Code::UpdateFinished || event.code == Code::UpdateFailed ||
                event.code == Code::UpdatingError || event.code == Code::ManifestDownloadFailed)
                ending = event.code;
        });
        return downloader;
    }
};

Environment& environment() {
    static Environment instance;
    return instance;
}

void runMainThread() {
    engine::MainThreadQueue::getInstance().runPending();
    engine::AutoreleasePool::getInstance().drain();
}

/// The main thread waiting for the workers' results: asleep until one arrives, not spinning
/// on the queue's lock against the worker that must post it.
void waitOnMainThread() {
    engine::MainThreadQueue::getInstance().waitForPending(std::chrono::milliseconds(100));
    runMainThread();
}

void LoginRequests(benchmark::State& state) {
    Environment& env = environment();
    engine::HttpClient& client = engine::HttpClient::getInstance();
    std::string uuid;
    {
        engine::HttpRequest* request = engine::HttpRequest::create();
        request->setUrl(env.server->getBaseUrl() + "/api/account/");
        request->setMethod(engine::HttpMethod::Post);
        request->setResponseCallback(nullptr, [&uuid](engine::HttpClient*, engine::HttpResponse* response) {
            picojson::value reply;
            picojson::parse(reply, response->getResponseData());
            uuid = reply.get("uuid").to_str();
        });
        client.send(request);
        while (uuid.empty())
            waitOnMainThread();
    }
    constexpr int inFlight = 8;
    std::int64_t completed = 0;
    std::int64_t failed = 0;
    std::function<void()> sendOne = [&] {
        engine::HttpRequest* request = engine::HttpRequest::create();
        request->setUrl(env.server->getBaseUrl() + "/api/login/");
        request->setMethod(engine::HttpMethod::Post);
        request->setRequestData("uuid=" + uuid);
        request->setResponseCallback(nullptr, [&](engine::HttpClient*, engine::HttpResponse* response) {
            ++completed;
            if (!response->isSucceed()) ++failed;
        });
        client.send(request);
    };
    for (int i = 0; i < inFlight; ++i)
        sendOne();
    for (auto _ : state) {
        // One iteration = one reply handled on the main thread, replaced at once by a new request.
        const std::int64_t target = completed + 1;
        while (completed < target)
            waitOnMainThread();
        sendOne();
    }
    while (client.getPendingCount() > 0)
        waitOnMainThread();
    state.SetItemsProcessed(state.iterations());
    state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(LoginRequests)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

/// Times whole package updates from what `env` publishes, each by a fresh downloader.
void timeUpdates(benchmark::State& state, Environment& env) {
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<Code> ending;
        auto downloader = env.freshDownloader(ending);
        state.ResumeTiming();
        downloader->update();
        while (!ending)
            waitOnMainThread();
        if (*ending != Code::UpdateFinished) state.SkipWithError("the update did not finish");
    }
}

void ApplyPackage(benchmark::State& state) {
    Environment& env = environment();
    env.publish(200, 4096);
    timeUpdates(state, env);
}
BENCHMARK(ApplyPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

constexpr int kBigFiles = 4;
constexpr std::size_t kBigFileBytes = 8u << 20;

void PackageBytes(benchmark::State& state) {
    Environment& env = environment();
    env.publishRandom(kBigFiles, kBigFileBytes);
    timeUpdates(state, env);
    state.SetBytesProcessed(state.iterations() * kBigFiles * static_cast<std::int64_t>(kBigFileBytes));
}
BENCHMARK(PackageBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

/// Fetches each package path one after another into one file, as `curl` would.
void curlFetch(benchmark::State& state, Environment& env, const std::vector<std::string>& paths) {
    const std::string target = env.folder.path() + "curl.bin";
    for (const std::string& path : paths) {
        CURL* curl = curl_easy_init();
        std::FILE* file = std::fopen(target.c_str(), "wb");
        const std::string url = env.server->getPackageUrl() + path;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl failed");
        std::fclose(file);
        curl_easy_cleanup(curl);
    }
}

void CurlBytes(benchmark::State& state) {
    Environment& env = environment();
    env.publishRandom(kBigFiles, kBigFileBytes);
    std::vector<std::string> paths;
    for (int i = 0; i < kBigFiles; ++i)
        paths.push_back("data/big" + std::to_string(i) + ".bin");
    for (auto _ : state)
        curlFetch(state, env, paths);
    state.SetBytesProcessed(state.iterations() * kBigFiles * static_cast<std::int64_t>(kBigFileBytes));
}
BENCHMARK(CurlBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

std::int64_t packageBytes(Environment& env, const std::vector<std::string>& paths) {
    std::int64_t bytes = 0;
    for (const std::string& path : paths)
        bytes += static_cast<std::int64_t>(fs::file_size(env.folder.path() + "package/" + path));
    return bytes;
}

void ShippedPackage(benchmark::State& state) {
    Environment& env = environment();
    const std::vector<std::string> paths = env.publishShipped();
    timeUpdates(state, env);
    state.SetBytesProcessed(state.iterations() * packageBytes(env, paths));
    state.counters["files"] = static_cast<double>(paths.size());
}
BENCHMARK(ShippedPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void CurlShippedPackage(benchmark::State& state) {
    Environment& env = environment();
    const std::vector<std::string> paths = env.publishShipped();
    for (auto _ : state)
        curlFetch(state, env, paths);
    state.SetBytesProcessed(state.iterations() * packageBytes(env, paths));
}
BENCHMARK(CurlShippedPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A scene with some steady work per frame, so a step measures more than the queue.
void showBusyScene() {
    engine::Director& director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    for (int i = 0; i < 200; ++i) {
        engine::Node* node = engine::Node::create();
        node->runAction(engine::RepeatForever::create(
            engine::Sequence::create({engine::MoveBy::create(1.0f, {10, 0}), engine::MoveBy::create(1.0f, {-10, 0})})));
        scene->addChild(node);
    }
    director.runWithScene(scene);
    director.step(1.0f / 60.0f);
}

void Frame(benchmark::State& state) {
    Environment& env = environment();
    const bool downloading = state.range(0) == 1;
    env.publish(50, 256 * 1024);
    showBusyScene();
    std::optional<Code> ending;
    engine::RefPtr<engine::AssetDownloader> downloader;
    std::int64_t updates = 0;
    if (downloading) {
        downloader = env.freshDownloader(ending);
        downloader->update();
    }
    for (auto _ : state) {
        engine::Director::getInstance().step(1.0f / 60.0f);
        if (downloading && ending) {
            state.PauseTiming();
            ++updates;
            ending.reset();
            downloader = env.freshDownloader(ending);
            downloader->update();
            state.ResumeTiming();
        }
    }
    // Let the last update end before the next benchmark.
    while (downloading && !ending)
        waitOnMainThread();
    state.counters["updates"] = static_cast<double>(updates);
}
BENCHMARK(Frame)->ArgName("downloading")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
