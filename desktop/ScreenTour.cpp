/*
 * Drives the game through the desktop loop to one named screen, then audits that screen's layout
 * and turns the result into an exit status. A table pairs each name with a route, a function that
 * opens scenes, taps and steps frames, and returns an empty string on arrival or the reason it got
 * stuck. The launch hook has to run first, because it fixes the game clock, launches the game and
 * prepares the data the played shots expect. Counted frames then move that clock on, so waits
 * along a route are measured in stepped frames.
 */
#include "desktop/ScreenTour.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

#include "desktop/host/DesktopAds.h"
#include "desktop/LayoutAudit.h"
#include "desktop/SceneShortcut.h"
#include "engine/base/Clock.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/DialogLayer.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Layout.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/ScrollView.h"
#include "game/ads/ZumbraAdModule.h"
#include "game/album/AlbumConfig.h"
#include "game/album/AlbumScene.h"
#include "game/album/CharaPopupLayer.h"
#include "game/album/ConfigScene.h"
#include "game/album/StoryPopupLayer.h"
#include "game/album/VoicePopupLayer.h"
#include "game/app/LanguageManager.h"
#include "game/app/PlayerName.h"
#include "game/app/ScreenFlow.h"
#include "game/app/ServerConfig.h"
#include "game/download/DownloadScene.h"
#include "game/room/LoginBonusLayer.h"
#include "game/room/MainScene.h"
#include "game/room/RoomConfig.h"
#include "game/room/TutorialLayer.h"
#include "game/script/MovieRecommendScene.h"
#include "game/script/SpecialScene.h"
#include "game/script/StoryScene.h"
#include "game/script/TalkScene.h"
#include "game/share/ShareLayer.h"
#include "game/state/StateConfig.h"

namespace desktop {
namespace {

/// The middle of the design area, where a tap advances a script.
constexpr engine::Vec2 kScreenMiddle{375, 700};
// Serves both as the fixed wait after a scene is opened and as the longest wait for a popup to
// appear.
constexpr double kSceneSeconds = 3.0;
/// Long enough for a popup's "In" and a line's letters to have played.
constexpr double kSettleSeconds = 1.5;
// With a quarter second stepped after each tap, this allows a script 100 seconds before the route
// gives up.
constexpr int kMostScriptTaps = 400;
// The limit for both outcomes: a package becoming current and a download failing with its dialog.
constexpr double kMostDownloadSeconds = 30.0;
/// The second login day: a voice day, with past and coming days on its strip.
constexpr int kLoginBonusDay = 2;
/// The free-talk voice cell of the album's personality grid (the promotion link comes first).
constexpr std::size_t kFreeTalkCell = 1;
/// The first personality's cell.
constexpr std::size_t kFirstPersonalityCell = 2;
/// A loopback port with no server (the discard port), so a download fails at once.
constexpr std::string_view kUnreachableServer = "http://127.0.0.1:9";
/// The widest names the name entry takes (ten characters), so every place that shows the name
/// is seen with the longest one.
constexpr std::string_view kLongestJapaneseName = "ＷＷＷＷＷＷＷＷＷＷ";
constexpr std::string_view kLongestEnglishName = "WWWWWWWWWW";
/// The login bonus's first voice scene.
constexpr const char* kVoiceScene = "special:data/special/login_01.csv";

/// The first node of type T on screen, depth first from the running scene.
template <class T> T* onScreen(engine::Node* node = nullptr) {
    // Null stands for the running scene, so callers can search the whole screen without naming a
    // start.
    if (!node) node = engine::Director::getInstance().getRunningScene();
    if (!node) return nullptr;
    // The node is tested before its children, so an outer match wins over one nested in it. The
    // cast also accepts types derived from T.
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (engine::Node* child : node->getChildren())
        if (T* found = onScreen<T>(child)) return found;
    return nullptr;
}

// Takes no arguments, so isUp<T> can be passed directly as a wait's condition. It asks only
// whether the node is in the tree: a popup still fading in, or a hidden one, already counts.
template <class T> bool isUp() { return onScreen<T>() != nullptr; }

// An empty result means success, the convention of every route here. The frames stepped afterwards
// let the new scene run its entry before a caller searches it.
std::string open(ScreenTour& tour, const std::string& scene) {
    if (!SceneShortcut::open(scene)) return "no scene named " + scene;
    tour.stepSeconds(kSceneSeconds);
    return {};
}

/// Opens the room and waits for it (and for the server's login to have answered).
MainScene* openRoom(ScreenTour& tour, std::string& failure) {
    // A null room comes with a reason in `failure` on both paths, so callers can return that text
    // as it is.
    failure = open(tour, "room");
    if (!failure.empty()) return nullptr;
    auto* room = onScreen<MainScene>();
    if (!room) failure = "the room did not open";
    return room;
}

/// Opens the room, then `extra` on it; the picture follows once it has settled.
std::function<std::string(ScreenTour&)> inRoom(std::function<std::string(ScreenTour&, MainScene&)> extra = {}) {
    // `extra` is captured by value because the returned function is stored in the shot table and
    // runs long after this call has ended.
    return [extra](ScreenTour& tour) {
        std::string failure;
        MainScene* room = openRoom(tour, failure);
        if (!room) return failure;
        // A failure from `extra` does not return at once; the settling frames run either way and
        // the reason is passed on after them.
        if (extra) failure = extra(tour, *room);
        tour.stepSeconds(kSettleSeconds);
        return failure;
    };
}

/// Taps `path` in the room's main view and waits for a T to show.
template <class T> std::function<std::string(ScreenTour&, MainScene&)> tapInRoom(std::string path) {
    return [path](ScreenTour& tour, MainScene& room) -> std::string {
        if (!tour.tap(engine::find(room.getMainView(), path))) return "the room has no " + path;
        // This waits only until the popup is in the tree. The time for it to finish coming in is
        // added by the caller, as inRoom does.
        if (!tour.stepUntil(isUp<T>, kSceneSeconds)) return path + " opened nothing";
        return {};
    };
}

// Opens nothing itself, since the launched game is expected to start on the download scene. The
// first wait's result can be ignored because the lookup after it reports a missing scene.
std::string playDownload(ScreenTour& tour) {
    tour.stepUntil(isUp<DownloadScene>, kSceneSeconds);
    auto* scene = onScreen<DownloadScene>();
    if (!scene) return "the game did not open on the download scene";
    engine::Layout* catcher = scene->getTapCatcher();
    // The tap catcher accepting touches is the sign that the download is done. The wait goes
    // through waitOnWorkers because the work is not finished by stepping frames alone.
    if (!catcher || !tour.waitOnWorkers([catcher] { return catcher->isTouchEnabled(); }, kMostDownloadSeconds))
        return "the package did not become current";
    tour.stepSeconds(kSettleSeconds);
    return {};
}

/// Taps a script scene's lines until `arrived`, passing a chapter's opening on the way.
std::string tapScriptUntil(ScreenTour& tour, const std::function<bool()>& arrived) {
    for (int taps = 0; taps < kMostScriptTaps; ++taps) {
        if (arrived()) {
            tour.stepSeconds(kSettleSeconds);
            return {};
        }
        // While a chapter's opening is up, its skip button is tapped instead of the middle of the
        // screen. The scene is looked up anew each round, because a tap may have changed what is
        // running.
        if (auto* story = onScreen<StoryScene>(); story && story->getOpening()) {
            tour.tap(engine::find(story->getOpening(), "AnimSkipBtn"));
        } else {
            tour.tapAt(kScreenMiddle);
        }
        tour.stepSeconds(0.25);
    }
    return "not reached after " + std::to_string(kMostScriptTaps) + " taps";
}

// A popup counts only once it has faded in, so the tapping goes on until the answers are fully
// shown. A story player without a popup falls through to the talk scene's check.
bool choiceShows() {
    if (auto* player = onScreen<StoryPlayer>(); player && player->getChoicePopup())
        return player->getChoicePopup()->hasFadedIn();
    if (auto* talk = onScreen<TalkScene>(); talk && talk->getChoicePopup()) return talk->getChoicePopup()->hasFadedIn();
    return false;
}

std::function<std::string(ScreenTour&)> scriptWithChoice(std::string scene) {
    return [scene](ScreenTour& tour) {
        std::string failure = open(tour, scene);
        return failure.empty() ? tapScriptUntil(tour, choiceShows) : failure;
    };
}

/// A script scene a few lines in.
std::function<std::string(ScreenTour&)> scriptLines(std::string scene, int taps) {
    return [scene, taps](ScreenTour& tour) {
        std::string failure = open(tour, scene);
        // The loop condition includes the failure, so a scene that did not open gets no taps.
        for (int tap = 0; failure.empty() && tap < taps; ++tap) {
            tour.tapAt(kScreenMiddle);
            tour.stepSeconds(0.25);
        }
        tour.stepSeconds(kSettleSeconds);
        return failure;
    };
}

std::string nameEntry(ScreenTour& tour) {
    std::string failure = open(tour, "story");
    if (!failure.empty()) return failure;
    // The name layer belongs to the story scene, so both must exist. The shot is listed as fresh,
    // which keeps the launch hook from storing a name beforehand.
    return tapScriptUntil(tour, [] {
        auto* story = onScreen<StoryScene>();
        return story && story->getNameLayer();
    });
}

AlbumScene* openAlbum(ScreenTour& tour, std::string& failure) {
    failure = open(tour, "album");
    // The lookup is skipped after a failed opening, so the first reason is kept and not replaced
    // by the vaguer one below.
    auto* album = failure.empty() ? onScreen<AlbumScene>() : nullptr;
    if (!album && failure.empty()) failure = "the album did not open";
    return album;
}

std::function<std::string(ScreenTour&)> albumCell(std::size_t index) {
    return [index](ScreenTour& tour) -> std::string {
        std::string failure;
        AlbumScene* album = openAlbum(tour, failure);
        if (!album) return failure;
        engine::Node* grid = engine::find(album->getScrollView(), std::string(album_config::kGridName));
        // The index counts from zero, so cell 2 needs at least three children; a shorter grid is
        // reported instead of being read past its end.
        if (!grid || grid->getChildrenCount() <= index) return "the album's grid has no cell " + std::to_string(index);
        tour.tap(grid->getChildren()[index]);
        // Cells open different kinds of popup, so either one ends the wait.
        if (!tour.stepUntil([] { return isUp<CharaPopupLayer>() || isUp<VoicePopupLayer>(); }, kSceneSeconds))
            return "album cell " + std::to_string(index) + " opened no popup";
        tour.stepSeconds(kSettleSeconds);
        return {};
    };
}

AlbumScene* openChapterTab(ScreenTour& tour, std::string& failure) {
    AlbumScene* album = openAlbum(tour, failure);
    if (!album) return nullptr;
    tour.tap(engine::find(album->getMainView(), "TabNode/Tab2"));
    tour.stepSeconds(kSettleSeconds);
    // The tap's own result is not used; the album's selected tab, read after the settling time,
    // decides whether the switch took place.
    if (album->getSelectedTab() != "Tab2") failure = "the chapter tab did not open";
    return failure.empty() ? album : nullptr;
}

std::string albumChapters(ScreenTour& tour) {
    std::string failure;
    // Only the failure text matters here, as the album stays on screen for the audit.
    openChapterTab(tour, failure);
    return failure;
}

std::string albumChapterReplay(ScreenTour& tour) {
    std::string failure;
    AlbumScene* album = openChapterTab(tour, failure);
    if (!album) return failure;
    engine::Node* list = engine::find(album->getScrollView(), std::string(album_config::kGridName));
    // The banner comes first, the first chapter (always seen past the opening) next.
    if (!list || list->getChildrenCount() < 2) return "the chapter list is empty";
    tour.tap(list->getChildren()[1]);
    if (!tour.stepUntil(isUp<StoryPopupLayer>, kSceneSeconds)) return "the first chapter opened no replay popup";
    tour.stepSeconds(kSettleSeconds);
    return {};
}

/// The opening chapter replayed from the album, its lines tapped until `arrived`.
std::function<std::string(ScreenTour&)> replayUntil(std::function<bool()> arrived) {
    return [arrived](ScreenTour& tour) {
        std::string failure = albumChapterReplay(tour);
        if (!failure.empty()) return failure;
        auto* popup = onScreen<StoryPopupLayer>();
        // The popup left open by the previous step is found again on screen, as that step returns
        // only text. The returns are spelled std::string because the lambda's return type is
        // deduced and all of them must agree.
        if (!popup || !tour.tap(popup->getPositiveButton())) return std::string("the replay popup has no yes button");
        if (!tour.stepUntil(isUp<SpecialScene>, kSceneSeconds)) return std::string("the replay popup played nothing");
        tour.stepSeconds(kSceneSeconds);
        return tapScriptUntil(tour, arrived);
    };
}

/// Whether the speaker tag of the script on screen shows the player's name.
bool playerSpeaks() {
    auto* scene = onScreen<SpecialScene>();
    auto* tag = scene ? engine::find(scene->getMainView(), "TextBg/NameTagBg") : nullptr;
    auto* name = scene ? engine::find<engine::Text>(scene->getMainView(), "TextBg/NameTagBg/NameLabel") : nullptr;
    // The label's text alone is not enough, since it could match while the tag is hidden. In a
    // played shot the stored name is the longest one set at launch, so this stops on the widest
    // speaker tag.
    return tag && tag->isVisible() && name && name->getString() == player_name::stored();
}

std::string settingsNameEntry(ScreenTour& tour) {
    std::string failure = open(tour, "settings");
    auto* settings = failure.empty() ? onScreen<ConfigScene>() : nullptr;
    if (!settings) return failure.empty() ? "the settings did not open" : failure;
    engine::EditBox* field = settings->getNameEditBox();
    if (!field) return "the settings have no name box";
    // Typed as the desktop window types: into the focused box.
    tour.tap(field);
    tour.step(1);
    // The box is emptied first so that the stored name does not take up room needed by the
    // inserted text.
    field->setText("");
    field->beginEditing();
    // "Haru's pal" is exactly ten characters, the most the name entry takes; the Japanese text has
    // six.
    field->insertText(LanguageManager::getCurrentLanguage() == LanguageManager::kJapanese ? "ハルの友だち"
                                                                                          : "Haru's pal");
    tour.stepSeconds(kSettleSeconds);
    return {};
}

bool dialogShows() { return engine::DialogLayer::getTopmost() != nullptr; }

/// Waits for the game's dialog to come in and settle.
std::string waitForDialog(ScreenTour& tour, const std::string& cause) {
    // Steps frames without waiting on workers. Callers whose dialog depends on a worker wait for
    // it first and then come here for the settling time.
    if (!tour.stepUntil(dialogShows, kSceneSeconds)) return cause + " showed no dialog";
    tour.stepSeconds(kSettleSeconds);
    return {};
}

/// The settings' name box given `name`, then its save button.
std::function<std::string(ScreenTour&)> saveName(std::string name) {
    return [name](ScreenTour& tour) {
        std::string failure = open(tour, "settings");
        auto* settings = failure.empty() ? onScreen<ConfigScene>() : nullptr;
        if (!settings) return failure.empty() ? "the settings did not open" : failure;
        // Sets the name directly, without focus or typing. An empty name and a filled one take the
        // same route, as each is expected to be answered by a dialog.
        if (engine::EditBox* field = settings->getNameEditBox()) field->setText(name);
        if (!tour.tap(engine::find(settings->getMainView(), "Name/NameChangeBtn")))
            return std::string("no save button");
        return waitForDialog(tour, "saving the name");
    };
}

/// A new download scene against a server that is not there: the failure's dialog with its retry.
std::string downloadFailed(ScreenTour& tour) {
    // The address is set before the new scene is built, so its download cannot begin with the
    // previous one.
    ServerConfig::setServerUrl(std::string(kUnreachableServer));
    engine::Director::getInstance().replaceScene(DownloadScene::createScene());
    return tour.waitOnWorkers(dialogShows, kMostDownloadSeconds) ? waitForDialog(tour, "the failed download")
                                                                 : "the failed download showed no dialog";
}

std::string shareAnswer(ScreenTour& tour) {
    std::string failure;
    MainScene* room = openRoom(tour, failure);
    if (!room) return failure;
    // tapInRoom only builds a function; the second pair of brackets runs it at once on the room
    // just opened.
    failure = tapInRoom<ShareLayer>("Right/ShareBtn")(tour, *room);
    if (!failure.empty()) return failure;
    tour.stepSeconds(kSettleSeconds);
    auto* layer = onScreen<ShareLayer>();
    if (!layer || !tour.tap(engine::find(layer->getMainView(), "Bg/TwBtn"))) return std::string("no Twitter button");
    // The screenshot is written on a worker before the host asks.
    return tour.waitOnWorkers(dialogShows, kSceneSeconds) ? waitForDialog(tour, "the share")
                                                          : "the share showed no dialog";
}

std::string addToRoom(MainScene& room, engine::Node* layer) {
    // A layer that could not be created becomes the shot's failure text and never reaches
    // addChild.
    if (!layer) return "the layer could not be built";
    room.addChild(layer, room_config::kOverlayZOrder);
    return {};
}

} // namespace

ScreenTour::ScreenTour(DesktopLoop& loop, std::string shotName) : loop_(loop), shotName_(std::move(shotName)) {}

const std::vector<ScreenTour::Shot>& ScreenTour::shots() {
    // Built once, on the first call. Every call returns the same vector, so iterators taken from
    // separate calls can be compared. The flag is true for a shot that takes the data folder as it
    // finds it; for the others the launch hook stores a name and shows the banner.
    static const std::vector<Shot> table = {
        {"download", true, playDownload},
        {"story-name-entry", true, nameEntry},
        {"tutorial", true, inRoom([](ScreenTour& tour, MainScene&) -> std::string {
             return tour.stepUntil(isUp<TutorialLayer>, kSceneSeconds) ? "" : "no tutorial step showed";
         })},
        {"room", false, inRoom()},
        {"room-fever", false, inRoom([](ScreenTour& tour, MainScene& room) {
             room.prepareFever(0);
             // With three seconds for opening the room and one and a half for settling, the audit
             // comes about 8.5 seconds after the room is opened; the fever node is looked for
             // before the settling.
             tour.stepSeconds(4.0);
             return room.getMainView()->getChildByName("FeverNode") ? "" : "no fever started";
         })},
        {"login-bonus", false,
         inRoom([](ScreenTour&, MainScene& room) { return addToRoom(room, LoginBonusLayer::create(kLoginBonusDay)); })},
        {"second-round", false, inRoom([](ScreenTour&, MainScene& room) {
             screenFlow().addSecondRoundLayer(&room);
             return std::string();
         })},
        {"review-request", false, inRoom([](ScreenTour&, MainScene& room) {
             screenFlow().addReviewPopup(&room);
             return std::string();
         })},
        {"share", false, inRoom(tapInRoom<ShareLayer>("Right/ShareBtn"))},
        {"video-offer", false, inRoom([](ScreenTour&, MainScene& room) {
             screenFlow().openVideoPopup(room.getMainView());
             return std::string();
         })},
        {"video-thanks", false, inRoom([](ScreenTour&, MainScene& room) {
             screenFlow().addMovieFinishPopup(&room);
             return std::string();
         })},
        {"story-choice", false, scriptWithChoice("story")},
        {"talk-choice", false, scriptWithChoice("talk")},
        {"voice-scene", false, scriptLines(kVoiceScene, 1)},
        {"movie-offer", false,
         [](ScreenTour& tour) {
             std::string failure = open(tour, "movie");
             return failure.empty() ? tapScriptUntil(tour, isUp<MovieRecommendPopup>) : failure;
         }},
        {"album", false,
         [](ScreenTour& tour) {
             std::string failure;
             openAlbum(tour, failure);
             return failure;
         }},
        {"album-character", false, albumCell(kFirstPersonalityCell)},
        {"album-free-talk", false, albumCell(kFreeTalkCell)},
        {"album-chapters", false, albumChapters},
        {"album-chapter-replay", false, albumChapterReplay},
        // The opening chapter's first choice holds the game's longest answers.
        {"replay-choice", false, replayUntil(choiceShows)},
        {"replay-player-speaks", false, replayUntil(playerSpeaks)},
        {"settings", false, [](ScreenTour& tour) { return open(tour, "settings"); }},
        {"settings-name-entry", false, settingsNameEntry},
        {"settings-name-refused", false, saveName("")},
        {"settings-name-saved", false, saveName("Haru")},
        {"download-failed", true, downloadFailed},
        {"share-answer", false, shareAnswer},
    };
    return table;
}

std::string ScreenTour::listing() {
    std::string lines;
    // Gives lines such as "download fresh" and "room played". No shot name contains a space, so
    // the last word is always the state.
    for (const Shot& shot : shots())
        lines += shot.name + (shot.fresh ? " fresh\n" : " played\n");
    return lines;
}

int ScreenTour::play() {
    for (const Shot& shot : shots()) {
        if (shot.name != shotName_) continue;
        // The audit runs only if the route arrived, as its findings would otherwise describe some
        // other screen. Route failures go to the error stream and findings to standard output, and
        // both give status 1.
        const std::string failure = shot.reach(*this);
        if (!failure.empty()) {
            std::cerr << "pomeline: --tour " << shotName_ << ": " << failure << "\n";
            return 1;
        }
        return audit();
    }
    std::cerr << "pomeline: --tour knows no shot '" << shotName_ << "' (--tour list names them)\n";
    return 1;
}

bool ScreenTour::applicationDidFinishLaunching() {
    // The game clock carries on a minute after the data folder's last save (a played folder
    // may come from a run whose clock was set ahead), so time never runs backwards.
    const std::int32_t lastSave =
        engine::KeyValueStore::getInstance().getIntegerForKey(state_config::kBackgroundTimeKey) -
        engine::Clock::getOffset();
    // The offset is taken out of the stored time before comparing. A save at 5000 with an offset
    // of 200 gives 4800, so the clock starts at 4860, or at the present time if that is later.
    // This comes before the launch, so the game starts on the fixed clock.
    engine::Clock::setFixedTime(std::max(engine::Clock::now(), lastSave + 60));
    if (!game_.applicationDidFinishLaunching()) return false;
    const auto shot =
        std::find_if(shots().begin(), shots().end(), [this](const Shot& s) { return s.name == shotName_; });
    // An unknown name passes through here without any preparation; the launch still succeeds and
    // play() reports the name.
    if (shot != shots().end() && !shot->fresh) {
        const bool japanese = LanguageManager::getCurrentLanguage() == LanguageManager::kJapanese;
        // Replaces whatever name the folder holds, in the width of the current language's letters.
        engine::KeyValueStore::getInstance().setStringForKey(state_config::kPlayerNameKey,
                                                             japanese ? kLongestJapaneseName : kLongestEnglishName);
        // A played game has been in the room, whose footer banner stays up on every screen after it.
        ZumbraAdModule::getInstance()->showBannerBottom();
    }
    return true;
}

void ScreenTour::step(int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        loop_.stepFrame(false);
        // The counter lives across calls, so parts of a second add up: two calls of half a
        // second's frames move the clock by one second.
        if (++frames_ % kFramesPerSecond == 0) engine::Clock::advance(1);
    }
}

int ScreenTour::audit() const {
    const engine::Node* scene = engine::Director::getInstance().getRunningScene();
    // The ad stage is looked for among the scene's direct children only. Without one the ad check
    // gets null and finds nothing, while the text check still runs.
    const engine::Node* ads = scene ? scene->getChildByName(std::string(DesktopAds::kStageName)) : nullptr;
    int findings = 0;
    const auto print = [&](std::string_view rule, const std::vector<layout_audit::Finding>& found) {
        for (const layout_audit::Finding& finding : found) {
            std::cout << "layout-audit: " << shotName_ << ": " << rule << ": " << finding.nodePath << ": "
                      << finding.problem << "\n";
            ++findings;
        }
    };
    layout_audit::ShineBands shines;
    // Shine bands that fail to load are reported as a finding, so the status is 1 even when every
    // text fits, and the remaining checks still run.
    if (std::string problem; !shines.load(problem))
        print("text-fit", {{std::string(layout_audit::ShineBands::kFile), problem}});
    // This check walks the whole scene, ad views included; the ad check after it leaves out
    // whatever lies under the ad stage.
    print("text-fit", layout_audit::textOverflows(scene, shines));
    print("ad-clear", layout_audit::coveredByAds(scene, ads));
    return findings == 0 ? 0 : 1;
}

// Leaves the frame counter and the game clock untouched, so however many frames pass this way, no
// game time is added.
void ScreenTour::stepFrameWithoutClock() { loop_.stepFrame(false); }

} // namespace desktop
