#include "desktop/autoplay/AutoplayBot.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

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
#include "engine/ui/DialogLayer.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/NodeLookup.h"
#include "game/app/ServerConfig.h"
#include "game/flow/ScreenGraph.h"
#include "game/room/TutorialLayer.h"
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
/// How long the bot reads a dialog before it answers: it is drawn, and its entrance is over.
constexpr int kDialogReadingFrames = 30;
/// Frames an answered dialog may take to leave.
constexpr int kMostFramesToLeave = 120;
/// Game time a tap waits for the dialogs in its way to be answered.
constexpr double kMostDialogSeconds = 10.0;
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

AutoplayBot::AutoplayBot(desktop::FrameStepper& frames, ChoicePolicy policy, int flows)
    : stepper_(frames), policy_(std::move(policy)), flows_(flows), adOverlayShown_([] {
          engine::Scene* running = engine::Director::getInstance().getRunningScene();
          return running && running->findNode(kAdOverlayPath);
      }) {}

AutoplayBot::~AutoplayBot() = default;

bool AutoplayBot::applicationDidFinishLaunching() {
    startClock();
    // Answering dialogs, the boxes show as the game's dialogs and are read as they come up (meetDialog).
    if (!answeringDialogs_)
        engine::MessageBox::setPresenter(
            [this](const std::string& message, const std::string& title) { lastMessage_ = title + ": " + message; });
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
        latest = std::max(latest, store.getInteger64ForKey(key));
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
    std::vector<Stage> stages = autoplayStages(flows_);
    if (!lastStage_.empty()) {
        const auto last = std::find_if(stages.begin(), stages.end(),
                                       [this](const Stage& stage) { return stage.name == lastStage_; });
        if (last == stages.end()) {
            std::printf("autoplay: no stage is named %s\n", lastStage_.c_str());
            return 1;
        }
        stages.erase(last + 1, stages.end());
    }
    pngSaves_ = std::make_unique<TrackedPngSaves>();
    followServerClock();
    for (const Stage& stage : stages) {
        if (!stage.play) {
            std::printf("autoplay: stage %-14s missing (%s)\n", stage.name.c_str(), stage.note.c_str());
            continue;
        }
        const auto began = std::chrono::steady_clock::now();
        skipped_.clear();
        tapUnderAd_.clear();
        dialogStayed_.clear();
        std::string failure = stage.play(*this);
        if (failure.empty()) failure = tapUnderAd_;
        if (failure.empty()) failure = dialogStayed_;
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
    reportScreenGraphTaken();
    std::printf("autoplay: every stage passed (%ld frames)\n", frames_);
    std::fflush(stdout);
    return 0;
}

void AutoplayBot::reportScreenGraphTaken() const {
    std::string names;
    for (screen_graph::Step step : game_.getFlow().taken())
        names += (names.empty() ? "" : ",") + std::string(screen_graph::transition(step).name);
    std::printf("autoplay: screen graph taken=%s\n", names.c_str());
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
    // A dialog is drawn while it is up: the player reads it in the window before answering.
    draw = draw || (answeringDialogs_ && engine::DialogLayer::getTopmost());
    if (!observer_) {
        stepper_.stepFrame(draw);
    } else {
        const bool drawn = observer_->frameBegins() || draw;
        stepper_.stepFrame(drawn);
        observer_->frameEnded(drawn);
    }
    if (answeringDialogs_) meetDialog();
}

void AutoplayBot::meetDialog() {
    engine::DialogLayer* dialog = engine::DialogLayer::getTopmost();
    if (dialog != dialogOnShow_.get()) {
        dialogOnShow_.reset(dialog);
        dialogFrames_ = 0;
        if (dialog) lastMessage_ = dialog->getRequest().title + ": " + dialog->getRequest().message;
        return;
    }
    if (!dialog) return;
    ++dialogFrames_;
    const engine::MessageBoxRequest& request = dialog->getRequest();
    if (dialogFrames_ == kDialogReadingFrames + kMostFramesToLeave && dialogStayed_.empty())
        dialogStayed_ = "the dialog \"" + request.title + "\" stayed after its answer";
    if (dialogFrames_ != kDialogReadingFrames || request.defaultButton >= request.buttons.size()) return;
    // A window has a keyboard, whose Return is the default button; elsewhere the player taps it.
    const bool byKey = stepper_.pressReturn();
    std::printf("autoplay: dialog \"%s\" answered %s (%s)\n", request.title.c_str(),
                request.buttons[request.defaultButton].c_str(), byKey ? "Return" : "its button");
    std::fflush(stdout);
    if (byKey) return;
    tappingDialog_ = true;
    tap(dialog->getButton(request.defaultButton));
    tappingDialog_ = false;
}

void AutoplayBot::settleOtherThreads() {
    engine::HttpClient& client = engine::HttpClient::getInstance();
    const auto busy = [this, &client] {
        return client.getPendingCount() > 0 || (pngSaves_ && pngSaves_->getInFlight() > 0);
    };
    if (!busy()) return;
    // A reply or a written picture must land on the same frame in every run, whatever the pace of
    // the server or the worker: the game holds still (a paused Director only hands over their
    // results) until every one is in. There is no deadline of its own: the HTTP client's transfer
    // limits end every request with a reply or a failure, and a picture's worker always reports.
    // A deadline here would let a slow machine play another game, the reply landing frames later.
    engine::Director& director = engine::Director::getInstance();
    director.stopAnimation();
    while (busy()) {
        stepper_.stepFrame(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    director.startAnimation();
}

namespace {

/// Whether a dialog lies over the running scene, one on its way out included (it still takes every touch).
bool dialogInTheWay() {
    engine::Scene* running = engine::Director::getInstance().getRunningScene();
    if (!running) return false;
    for (engine::Node* child : running->getChildren())
        if (dynamic_cast<engine::DialogLayer*>(child)) return true;
    return false;
}

} // namespace

void AutoplayBot::tapAt(engine::Vec2 point) {
    // An interstitial or video covers the game until it closes itself (the host's scripted answer).
    stepUntil([this] { return !adOverlayShown_(); }, kMostAdSeconds);
    // A player answers the dialog on screen before touching anything else.
    if (answeringDialogs_ && !tappingDialog_) stepUntil([] { return !dialogInTheWay(); }, kMostDialogSeconds);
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

/// Whether the store already holds the end of `script`, as the game keeps a chapter's and a
/// conversation's end at once: "yes", "no", or "tutorial" while the tutorial's state is not saved.
std::string finishKept(engine::Node* script, const std::string& name) {
    DataManager& data = DataManager::getInstance();
    if (data.getTutorialNum() >= 1 && data.getTutorialNum() <= state_config::kLastTutorialStep) return "tutorial";
    picojson::value saved;
    std::string error;
    const std::string text = engine::KeyValueStore::getInstance().getStringForKey(state_config::kSaveDataKey);
    if (!engine::parseJsonText(text, saved, error) || !saved.is<picojson::object>()) return "no";
    if (dynamic_cast<TalkScene*>(script)) {
        // The conversation was spent on the conversation clock; unsaved, it would be played again.
        const picojson::value& recovery = saved.get("TalkRecoveryTime");
        return recovery.is<double>() && recovery.get<double>() == data.getTalkRecoveryTime() ? "yes" : "no";
    }
    const picojson::value& done = saved.get("DoneStory");
    const std::vector<std::string> stories =
        done.is<std::string>() ? DataManager::jsonToVectStr(done.get<std::string>()) : std::vector<std::string>{};
    return std::find(stories.begin(), stories.end(), name) != stories.end() ? "yes" : "no";
}

/// Prints one line when a chapter or conversation the bot plays has ended, on the first frame it
/// is seen ended or gone from the top (an ending fade shows the next screen as the running one):
/// the kill test checks that the store kept it, and that no later restart opens a state from before it.
class FinishReport {
public:
    void see(const ScriptOnTop& now) {
        if (played_ && !reported_ && (now.scene != played_.get() || now.ended) && hasEnded(played_.get())) {
            reported_ = true;
            print();
        }
        if (now.scene != played_.get()) {
            played_.reset(now.scene);
            name_ = now.name;
            reported_ = false;
        }
    }

private:
    static bool hasEnded(engine::Node* script) {
        if (auto* talk = dynamic_cast<TalkScene*>(script)) return talk->hasEnded();
        auto* story = dynamic_cast<StoryScene*>(script);
        return story && story->hasEnded();
    }
    void print() const {
        const char* kind = dynamic_cast<TalkScene*>(played_.get()) ? "conversation" : "chapter";
        const SavedState saved = SavedState::read();
        std::printf("autoplay: finished %s %s kept=%s saved=%d hash=%s\n", kind, name_.c_str(),
                    finishKept(played_.get(), name_).c_str(), saved.savedAt, saved.hash.c_str());
        std::fflush(stdout);
    }

    engine::RefPtr<engine::Node> played_;
    std::string name_;
    bool reported_ = false;
};

} // namespace

bool AutoplayBot::playScript(std::string& reason) {
    FinishReport finish;
    for (int taps = 0; taps < kMostTapsPerScript; ++taps) {
        const ScriptOnTop script = scriptOnTop();
        finish.see(script);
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
    stepUntil([popup] { return popup->isReady(); }, 3.0);
    readTutorialPage(popup->getParent());
    // A replayed chapter offers only the choices taken before; the others take no touch.
    std::vector<engine::Button*> open;
    for (int index = 1; popup->getButton(index) && popup->getButton(index)->isVisible(); ++index)
        if (popup->getButton(index)->isTouchEnabled()) open.push_back(popup->getButton(index));
    if (!open.empty()) tap(open[static_cast<std::size_t>(policy_.choose(static_cast<int>(open.size())) - 1)]);
    stepUntil([popup] { return scriptOnTop().popup != popup; }, 5.0);
}

void AutoplayBot::readTutorialPage(engine::Node* scene) {
    if (!scene) return;
    TutorialLayer* page = nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<TutorialLayer*>(child); layer && !layer->isDismissing()) page = layer;
    if (!page) return;
    // The page over the chapter's choices (the tutorial's) asks for a tap on itself once it has shown a moment.
    engine::RefPtr<TutorialLayer> keep(page);
    stepUntil([page] { return page->getCatcher()->isTouchEnabled(); }, 3.0);
    tap(page->getCatcher());
    stepUntil([page] { return !page->getParent(); }, 3.0);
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
