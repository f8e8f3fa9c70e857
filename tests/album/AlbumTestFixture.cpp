/*
 * Builds the surroundings in which the album and settings screens run without a device, and
 * records what they ask for. SetUp installs the process-wide services first, then the recording
 * screen flow, and the scene harness last; TearDown takes the harness down first, so no scene is
 * left running when the services go. Calls from a screen reach the flow, which notes them in the
 * test's public lists and counters and puts up named scenes for the room and the special scene.
 * Language and game state live in singletons, so tests change them through helpers that reload or
 * reset these.
 */
#include "tests/album/AlbumTestFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/MessageBox.h"
#include "engine/render/UrlOpener.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionFade.h"
#include "game/app/CustomAudioManagerTesting.h"
#include "game/app/HostClasses.h"
#include "game/app/LanguageManager.h"
#include "game/state/DataManagerTesting.h"

namespace {

// Tests that wait for the room step 2.1 seconds, just past this fade.
constexpr float kFadeSeconds = 2.0f;
constexpr engine::Color3B kWhite{255, 255, 255};

engine::Scene* namedScene(const std::string& name) {
    engine::Scene* scene = engine::Scene::create();
    scene->setName(name);
    return scene;
}

} // namespace

AlbumTest::RecordingFlow::RecordingFlow(AlbumTest& test) : test_(test), installed_(*this) {}

void AlbumTest::RecordingFlow::albumToRoom() { toRoom(); }
void AlbumTest::RecordingFlow::settingsToRoom() { toRoom(); }

// Counts the request at once, while the scene named "Room" is the running one only after the fade.
// Tests can thus tell a second request from a finished change.
void AlbumTest::RecordingFlow::toRoom() {
    ++test_.roomsBuilt;
    engine::Director::getInstance().replaceScene(
        engine::TransitionFade::create(kFadeSeconds, namedScene("Room"), kWhite));
}

bool AlbumTest::RecordingFlow::albumToReplay(const std::string& file) { return pushSpecial("ALBUM", file); }
bool AlbumTest::RecordingFlow::albumToSpecialScene(const std::string& file) { return pushSpecial("SPECIAL", file); }

// Pushes where toRoom() replaces, so the album stays on the stack below the special scene.
bool AlbumTest::RecordingFlow::pushSpecial(const std::string& mode, const std::string& file) {
    test_.specialScenes.emplace_back(mode, file);
    engine::Director::getInstance().pushScene(
        engine::TransitionFade::create(kFadeSeconds, namedScene("Special"), kWhite));
    return true;
}

void AlbumTest::RecordingFlow::tweetText(engine::Node*, const std::string& text, std::string_view kind) {
    test_.shares.push_back({text, std::string(kind)});
}
void AlbumTest::RecordingFlow::saveImage(const std::string& path) { test_.savedImages.push_back(path); }
engine::Node* AlbumTest::RecordingFlow::createSelfAd() {
    engine::Node* ad = engine::Node::create();
    ad->setName("SelfAd");
    return ad;
}
void AlbumTest::RecordingFlow::showSelfAd() {
    ++test_.selfAdShown;
    test_.selfAdVisible = true;
}
void AlbumTest::RecordingFlow::hideSelfAd() {
    ++test_.selfAdHidden;
    test_.selfAdVisible = false;
}
void AlbumTest::RecordingFlow::countAdPacing(std::string_view kind) { test_.pacing.emplace_back(kind); }
void AlbumTest::RecordingFlow::showVideo() { ++test_.videosShown; }

void AlbumTest::SetUp() {
    // The test's own folder comes before the shipped one, so a file written there wins over the
    // shipped file of the same name.
    sandbox_.emplace(std::vector<std::string>{content.path(), testing_support::sourcePath("content/res/")},
                     store.path(), kNow);
    analytics = sandbox_->analytics;
    audio = std::make_shared<engine::RecordingAudioEngine>();
    engine::AudioEngine::install(audio);
    host = std::make_shared<engine::InProcessHostBridge>();
    // Reads hostLanguage at the time of the call, so useLanguage() can change it without
    // registering the method again.
    host->registerStaticMethod(std::string(host_class::kAppActivity), "getCurrentLanguage", "()Ljava/lang/String;",
                               [this](auto) { return engine::HostValue(hostLanguage); });
    engine::HostBridge::install(host);
    // Needs the host bridge installed above, since the language is asked from the host.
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

    flow_.emplace(*this);
    harness.emplace();
}

void AlbumTest::TearDown() {
    // Scenes go first and the pool is drained next, so that nodes which still call the flow on
    // their way out find it in place.
    harness.reset();
    engine::AutoreleasePool::getInstance().drain();
    flow_.reset();
    engine::UrlOpener::setLauncher(nullptr);
    engine::MessageBox::setPresenter(nullptr);
    CustomAudioManagerTesting::resetInstance();
    DataManagerTesting::resetInstance();
    // The language outlives a test. It is set back to Japanese while the host can still answer, or
    // a test that ended in English would pass that on.
    hostLanguage = "ja";
    LanguageManager::getInstance().load();
    engine::HostBridge::install(nullptr);
    engine::AudioEngine::install(nullptr);
    sandbox_.reset();
}

// Picture numbers wrap after nine: id 9 uses chara09 and id 10 uses chara01 again, from 1 + (10 -
// 1) % 9. The other columns carry the id itself, so rows stay distinct.
void AlbumTest::useCharacters(int count) {
    std::string table = "Id\tName\tSdName\tCharaName\tThumbnail\tText1\tText2\tText3\tSpecialVoice\tSpecialScene\tNorma"
                        "lVoice\tStill\tIconName\n";
    for (int id = 1; id <= count; ++id) {
        const std::string n = std::to_string(id);
        table += n + "\tHaru " + n + "\tsd\tchara0" + std::to_string(1 + (id - 1) % 9) + "\tchara_thm_0" +
                 std::to_string(1 + (id - 1) % 9) + ".png\tType " + n + "\tLikes;tea\tHello\tsp_voice_" + n +
                 "\tevent_" + n + ".csv\tv" + n + "a@v" + n + "b@v" + n + "c\t" + n + "\tchara0" + n + "\n";
    }
    writeContent("data/characters.csv", table);
    relaunch();
}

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
    // A failed assertion leaves only this helper; the calling test goes on with its next line.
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
    // The default tells a key that was never stored from one that holds an empty string.
    return engine::KeyValueStore::getInstance().getStringForKey(key, "<none>");
}
