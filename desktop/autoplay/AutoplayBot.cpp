#include "desktop/autoplay/AutoplayBot.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <thread>

#include "desktop/autoplay/AutoplayStages.h"
#include "desktop/autoplay/SavedState.h"
#include "desktop/autoplay/TrackedPngSaves.h"
#include "desktop/LayoutAudit.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/json/JsonText.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/network/HttpClient.h"
#include "engine/platform/network/HttpRequest.h"
#include "engine/platform/network/HttpResponse.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/NodeLookup.h"
#include "game/download/ServerConfig.h"
#include "game/script/StoryScene.h"
#include "game/script/TalkScene.h"
#include "game/state/DataManager.h"
#include "game/state/StateConfig.h"

namespace autoplay {
namespace {

/// The first moment of a run from a fresh data folder (mid-January 2027): fixed, so runs repeat.
constexpr std::int32_t kFirstMoment = 1'800'000'000;
/// The middle of the design area, where a tap advances a script.
constexpr engine::Vec2 kScreenMiddle{375, 700};
constexpr int kMostTapsPerScript = 4000;
/// Game time an ad overlay may cover the screen before the bot taps anyway.
constexpr double kMostAdSeconds = 60.0;
/// Real time a request to the development server may take before the game goes on without its reply.
constexpr std::chrono::seconds kMostNetworkWait{10};
/// The development server's clock control (--clock-control); a player's server has none.
constexpr const char* kServerClockPath = "/dev/clock";
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

std::int64_t utcDay(std::int64_t moment) {
    return moment >= 0 ? moment / kSecondsPerDay : -1 - (-moment - 1) / kSecondsPerDay;
}

char moodBand(int mood) {
    if (mood >= state_config::kMoodHighBand) return 'H';
    if (mood >= state_config::kMoodMiddleBand) return 'M';
    return 'L';
}

} // namespace

AutoplayBot::AutoplayBot(desktop::DesktopLoop& loop, ChoicePolicy policy, int flows)
    : loop_(loop), policy_(std::move(policy)), flows_(flows) {}

AutoplayBot::~AutoplayBot() = default;

bool AutoplayBot::applicationDidFinishLaunching() {
    startClock();
    engine::MessageBox::setPresenter([this](const std::string& message, const std::string& title) {
        lastMessage_ = title + ": " + message;
        engine::logInfo("message box: " + lastMessage_);
    });
    const SavedState resumed = SavedState::read();
    std::printf("autoplay: resume saved=%d hash=%s damage=%s\n", resumed.savedAt, resumed.hash.c_str(),
                resumed.damage.empty() ? "none" : resumed.damage.c_str());
    std::fflush(stdout);
    return game_.applicationDidFinishLaunching();
}

namespace {

/// The latest moment the store names, on the clock's own scale (its offset taken off); 0 when it names none.
/// "BackgroundTime" and "LaunchTime" are written on the way to the background, "LoginTime" by each login;
/// a "SaveData" written since (the login bonus and the album write one) keeps only the conversation clock,
/// which is at or after the moment it was written whenever a conversation is still refilling.
std::int32_t latestStoredMoment() {
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    std::int64_t latest = 0;
    for (const std::string_view key :
         {state_config::kBackgroundTimeKey, state_config::kLaunchTimeKey, state_config::kLoginTimeKey})
        latest = std::max<std::int64_t>(latest, store.getIntegerForKey(key));
    picojson::value saved;
    std::string error;
    if (engine::parseJsonText(store.getStringForKey(state_config::kSaveDataKey), saved, error) &&
        saved.is<picojson::object>()) {
        const picojson::value& recovery = saved.get("TalkRecoveryTime");
        if (recovery.is<double>())
            latest = std::max<std::int64_t>(latest, static_cast<std::int64_t>(recovery.get<double>()));
    }
    if (latest == 0) return 0;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(latest - engine::Clock::getOffset(), 0, INT32_MAX - 3600));
}

} // namespace

void AutoplayBot::startClock() {
    // Restarted on a data folder that was played, the clock carries on a minute after the latest
    // moment the store names, so time never runs backwards across runs and a conversation clock
    // saved after the last trip to the background is never in the future of the resumed game.
    const std::int32_t latest = latestStoredMoment();
    const std::int32_t start = latest == 0 ? kFirstMoment : std::max(kFirstMoment, latest + 60);
    engine::Clock::setFixedTime(start);
    TalkScene::setPatternSeed(policy_.getGameSeed() ^ static_cast<std::uint32_t>(start));
}

void AutoplayBot::advanceClock(int seconds) {
    engine::Clock::advance(seconds);
    followServerClock();
}

void AutoplayBot::followServerClock() {
    if (serverClock_ == ServerClock::Refused) return;
    const std::int32_t now = engine::Clock::now();
    if (serverClock_ == ServerClock::Following && utcDay(now) == serverDay_) return;
    serverDay_ = utcDay(now);
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(ServerConfig::getServerUrl() + kServerClockPath);
    request->setMethod(engine::HttpMethod::Post);
    request->setRequestData("now=" + std::to_string(now));
    request->setResponseCallback(nullptr, [this, now](engine::HttpClient*, engine::HttpResponse* response) {
        picojson::value reply;
        std::string error;
        const bool set = response && response->getResponseCode() == 200 &&
                         engine::parseJsonText(response->getResponseData(), reply, error) &&
                         reply.is<picojson::object>() && reply.get("now").is<double>() &&
                         reply.get("now").get<double>() == now;
        if (set) {
            serverClock_ = ServerClock::Following;
            return;
        }
        serverClock_ = ServerClock::Refused;
        engine::logWarning(
            "autoplay: the game server's clock cannot be set (" +
            (response ? "HTTP " + std::to_string(response->getResponseCode()) : std::string("no reply")) +
            "); it counts login days by its own clock");
    });
    engine::HttpClient::getInstance().send(request);
    settleOtherThreads();
}

int AutoplayBot::play() {
    pngSaves_ = std::make_unique<TrackedPngSaves>();
    followServerClock();
    for (const Stage& stage : autoplayStages(flows_)) {
        if (!stage.play) {
            std::printf("autoplay: stage %-14s missing (%s)\n", stage.name.c_str(), stage.note.c_str());
            continue;
        }
        const auto began = std::chrono::steady_clock::now();
        skipped_.clear();
        tapUnderAd_.clear();
        std::string failure = stage.play(*this);
        if (failure.empty()) failure = tapUnderAd_;
        const double milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        if (!failure.empty()) {
            std::printf("autoplay: stage %s FAILED: %s\n", stage.name.c_str(), failure.c_str());
            std::fflush(stdout);
            return 1;
        }
        if (!skipped_.empty()) {
            std::printf("autoplay: stage %-14s skipped (%s)\n", stage.name.c_str(), skipped_.c_str());
            continue;
        }
        report(stage.name, milliseconds);
    }
    std::printf("autoplay: every stage passed (%ld frames)\n", frames_);
    std::fflush(stdout);
    return 0;
}

void AutoplayBot::report(const std::string& stage, double milliseconds) {
    // The game saves on its way to the background: the checkpoint the hash sums up.
    game_.applicationDidEnterBackground();
    const SavedState saved = SavedState::read();
    DataManager& data = DataManager::getInstance();
    std::printf("autoplay: stage %-14s ok %7.0f ms flow=%d lap=%d doneChara=%zu doneStory=%zu doneStill=%zu "
                "exp=%d talk=%d movies=%d mood=%c saved=%d hash=%s\n",
                stage.c_str(), milliseconds, data.getCurrentFlow(), data.getLapCount(), data.doneChara.size(),
                data.doneStory.size(), data.doneStill.size(), data.getExp(), data.getTalkCount(), data.getMovieCount(),
                moodBand(data.getMood()), saved.savedAt, saved.hash.c_str());
    std::fflush(stdout);
    game_.applicationWillEnterForeground();
}

void AutoplayBot::step(int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        settleOtherThreads();
        playFrame(drawing_);
        if (++frames_ % kFramesPerSecond == 0) advanceClock(1);
    }
}

void AutoplayBot::playFrame(bool draw) {
    if (!observer_) {
        loop_.stepFrame(draw);
        return;
    }
    const bool drawn = observer_->frameBegins() || draw;
    loop_.stepFrame(drawn);
    observer_->frameEnded(drawn);
}

void AutoplayBot::settleOtherThreads() {
    engine::HttpClient& client = engine::HttpClient::getInstance();
    const auto busy = [this, &client] {
        return client.getPendingCount() > 0 || (pngSaves_ && pngSaves_->getInFlight() > 0);
    };
    if (!busy()) return;
    // A reply or a written picture must land on the same frame in every run, whatever the pace of
    // the server or the worker: the game holds still (a paused Director only hands over their
    // results) until every one is in.
    engine::Director& director = engine::Director::getInstance();
    director.stopAnimation();
    const auto deadline = std::chrono::steady_clock::now() + kMostNetworkWait;
    while (busy() && std::chrono::steady_clock::now() < deadline) {
        loop_.stepFrame(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    director.startAnimation();
}

void AutoplayBot::tapAt(engine::Vec2 point) {
    // An interstitial or video covers the game until it closes itself (the host's scripted answer).
    stepUntil(
        [] {
            engine::Scene* running = engine::Director::getInstance().getRunningScene();
            return !running || !running->findNode(kAdOverlayPath);
        },
        kMostAdSeconds);
    engine::Scene* running = engine::Director::getInstance().getRunningScene();
    const engine::Node* ads = running ? running->getChildByName(kAdStageName) : nullptr;
    if (const engine::Node* ad = desktop::layout_audit::adAt(ads, point); ad && tapUnderAd_.empty()) {
        const std::string target = getTapTarget() ? desktop::layout_audit::pathOf(getTapTarget())
                                                  : "(" + std::to_string(std::lround(point.x)) + ", " +
                                                        std::to_string(std::lround(point.y)) + ")";
        tapUnderAd_ = "a tap on " + target + " lands under the ad view \"" + ad->getName() + "\"";
    }
    engine::TouchDispatcher::getInstance().tap(point);
}

void AutoplayBot::leaveAndComeBack(int awaySeconds) {
    game_.applicationDidEnterBackground();
    advanceClock(awaySeconds);
    game_.applicationWillEnterForeground();
    step(1);
}

namespace {

/// What the bot needs of the script scene on top, a story player or a conversation.
struct ScriptOnTop {
    engine::Node* scene = nullptr;
    bool ended = false;
    ChoicePopup* popup = nullptr;
    std::string name;
};

ScriptOnTop scriptOnTop() {
    if (auto* player = AutoplayBot::top<StoryPlayer>())
        return {player, player->hasEnded(), player->getChoicePopup(), player->getScriptFile()};
    if (auto* talk = AutoplayBot::top<TalkScene>()) return {talk, talk->hasEnded(), talk->getChoicePopup(), "talk"};
    return {};
}

} // namespace

bool AutoplayBot::playScript(std::string& reason) {
    for (int taps = 0; taps < kMostTapsPerScript; ++taps) {
        const ScriptOnTop script = scriptOnTop();
        if (!script.scene) return true;
        if (script.ended) {
            if (stepUntil([&script] { return scriptOnTop().scene != script.scene; }, 10.0)) return true;
            reason = script.name + " ended but its scene stayed";
            return false;
        }
        if (script.popup) {
            answerChoice(script.popup);
            continue;
        }
        if (auto* story = dynamic_cast<StoryScene*>(script.scene); story && passOverlays(*story)) continue;
        tapAt(kScreenMiddle);
        step(1);
    }
    reason = "the script did not end after " + std::to_string(kMostTapsPerScript) + " taps";
    return false;
}

void AutoplayBot::answerChoice(ChoicePopup* popup) {
    engine::RefPtr<ChoicePopup> keep(popup);
    stepUntil([popup] { return popup->hasFadedIn(); }, 3.0);
    // A replayed chapter offers only the choices taken before; the others take no touch.
    std::vector<engine::Button*> open;
    for (int index = 1; popup->getButton(index) && popup->getButton(index)->isVisible(); ++index)
        if (popup->getButton(index)->isTouchEnabled()) open.push_back(popup->getButton(index));
    if (!open.empty()) tap(open[static_cast<std::size_t>(policy_.choose(static_cast<int>(open.size())) - 1)]);
    stepUntil([popup] { return scriptOnTop().popup != popup; }, 5.0);
}

bool AutoplayBot::passOverlays(StoryScene& story) {
    if (engine::Node* opening = story.getOpening()) {
        tap(engine::find(opening, "AnimSkipBtn"));
        step(1);
        return true;
    }
    engine::ModalLayer* nameLayer = story.getNameLayer();
    if (!nameLayer) return false;
    stepSeconds(0.5);
    if (auto* field = engine::find<engine::EditBox>(nameLayer->getMainView(), "Popup/NameEdtBox")) {
        // Typed as the desktop window types: into the focused box.
        field->setText("");
        field->beginEditing();
        field->insertText(kPlayerName);
    }
    tap(engine::find(nameLayer->getMainView(), "Popup/OkBtn"));
    step(1);
    return true;
}

} // namespace autoplay
