/*
 * Builds the world the album tests run in and takes it apart again. SetUp opens a sandbox over the
 * content folders and the store, installs recorders for audio, message boxes, links and routes,
 * and starts the scene harness once they are in place. What the screens ask for lands in the
 * fixture's vectors and counters, which the tests then read. TearDown runs roughly backwards,
 * because many of these hooks are process-wide and capture the fixture. The remaining helpers
 * change the input (characters, language), drive the harness or filter what was recorded.
 */
#include "tests/album/AlbumTestFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/MessageBox.h"
#include "engine/render/UrlOpener.h"
#include "engine/scene/Director.h"
#include "game/album/AlbumRoutes.h"
#include "game/app/CustomAudioManagerTesting.h"
#include "game/app/HostClasses.h"
#include "game/app/LanguageManager.h"
#include "game/state/DataManagerTesting.h"

void AlbumTest::SetUp() {
    // The temporary folder is listed ahead of the shipped one, which lets a file from writeContent
    // win over the shipped file of the same name.
    sandbox_.emplace(std::vector<std::string>{content.path(), testing_support::sourcePath("content/res/")},
                     store.path(), kNow);
    analytics = sandbox_->analytics;
    audio = std::make_shared<engine::RecordingAudioEngine>();
    engine::AudioEngine::install(audio);
    host = std::make_shared<engine::InProcessHostBridge>();
    // The lambda reads hostLanguage on each call, so useLanguage can switch the language without
    // registering the method again.
    host->registerStaticMethod(std::string(host_class::kAppActivity), "getCurrentLanguage", "()Ljava/lang/String;",
                               [this](auto) { return engine::HostValue(hostLanguage); });
    engine::HostBridge::install(host);
    useLanguage("ja");
    DataManagerTesting::resetInstance();
    CustomAudioManagerTesting::resetInstance();
    engine::MessageBox::setPresenter([this](const std::string& message, const std::string& title) {
        messages.push_back({message, title});
    });
    engine::UrlOpener::setLauncher([this](const std::string& url) {
        openedUrls.push_back(url);
        return true;
    });

    AlbumRoutes& routes = AlbumRoutes::get();
    // Starting from the defaults keeps a route that is not replaced below from carrying over an
    // earlier value.
    routes = AlbumRoutes::defaults();
    routes.newRoom = [this] {
        ++roomsBuilt;
        engine::Scene* room = engine::Scene::create();
        room->setName("Room");
        return room;
    };
    routes.specialScene = [this](const std::string& mode, const std::string& file) {
        specialScenes.emplace_back(mode, file);
        engine::Scene* scene = engine::Scene::create();
        scene->setName("Special");
        return scene;
    };
    routes.tweetText = [this](engine::Node*, const std::string& text, std::string_view kind) {
        shares.push_back({text, std::string(kind)});
    };
    routes.saveImage = [this](const std::string& path) { savedImages.push_back(path); };
    routes.createSelfAd = [] {
        engine::Node* ad = engine::Node::create();
        ad->setName("SelfAd");
        return ad;
    };
    routes.showSelfAd = [this] {
        ++selfAdShown;
        selfAdVisible = true;
    };
    routes.hideSelfAd = [this] {
        ++selfAdHidden;
        selfAdVisible = false;
    };
    routes.incrementCount = [this](std::string_view kind) { pacing.emplace_back(kind); };
    routes.showVideo = [this] { ++videosShown; };
    harness.emplace();
}

void AlbumTest::TearDown() {
    // Scenes go first and the pool is drained next, while routes, audio and host are still
    // installed for code that runs as nodes are released.
    harness.reset();
    engine::AutoreleasePool::getInstance().drain();
    // The routes set in SetUp capture this fixture, which is destroyed after the test, so they
    // must not stay in the shared object.
    AlbumRoutes::get() = AlbumRoutes::defaults();
    engine::UrlOpener::setLauncher(nullptr);
    engine::MessageBox::setPresenter(nullptr);
    CustomAudioManagerTesting::resetInstance();
    DataManagerTesting::resetInstance();
    hostLanguage = "ja";
    // Needs the host bridge, so it comes before the bridge is removed; the shared LanguageManager
    // is thus left in Japanese.
    LanguageManager::getInstance().load();
    engine::HostBridge::install(nullptr);
    engine::AudioEngine::install(nullptr);
    sandbox_.reset();
}

void AlbumTest::useCharacters(int count) {
    std::string table = "Id\tName\tSdName\tCharaName\tThumbnail\tText1\tText2\tText3\tSpecialVoice\tSpecialScene\tNorma"
                        "lVoice\tStill\tIconName\n";
    for (int id = 1; id <= count; ++id) {
        const std::string n = std::to_string(id);
        // Figure and thumbnail numbers cycle through 1 to 9: id 9 gives chara09, id 10 gives 1 + 9
        // % 9 = 1, so chara01. Voices and IconName use the id itself, so id 2 gets the voices v2a,
        // v2b and v2c, joined by @.
        table += n + "\tHaru " + n + "\tsd\tchara0" + std::to_string(1 + (id - 1) % 9) + "\tchara_thm_0" +
                 std::to_string(1 + (id - 1) % 9) + ".png\tType " + n + "\tLikes;tea\tHello\tsp_voice_" + n +
                 "\tevent_" + n + ".csv\tv" + n + "a@v" + n + "b@v" + n + "c\t" + n + "\tchara0" + n + "\n";
    }
    writeContent("data/characters.csv", table);
    relaunch();
}

// References taken from data() belong to the old instance and must be fetched again afterwards.
void AlbumTest::relaunch() { DataManagerTesting::resetInstance(); }

void AlbumTest::useLanguage(const std::string& code) {
    hostLanguage = code;
    LanguageManager::getInstance().load();
}

void AlbumTest::runWithLayer(engine::Node* layer) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    harness->runScene(scene);
}

void AlbumTest::tap(engine::Node* widget) {
    // A null widget fails the test but returns only from this helper; the calling test carries on.
    ASSERT_NE(widget, nullptr);
    harness->tapAt(testing_support::SceneHarness::centreOf(*widget));
    harness->stepFrames(1);
}

std::vector<std::string> AlbumTest::played(engine::RecordingAudioEngine::Player player) const {
    std::vector<std::string> paths;
    for (const auto& playback : audio->playbacks())
        if (playback.player == player) paths.push_back(playback.path);
    return paths;
}

std::vector<std::string> AlbumTest::screens() const {
    std::vector<std::string> names;
    for (const auto& entry : analytics->entries)
        if (entry.kind == "screen") names.push_back(entry.label);
    return names;
}

std::string AlbumTest::storedString(const std::string& key) const {
    // The fallback tells a missing key from a stored empty string.
    return engine::KeyValueStore::getInstance().getStringForKey(key, "<none>");
}
