#pragma once
// The game's screen graph: every way from one screen to another, and every
// layer or popup one part of the game opens over another, in one table.
// GameFlow takes each move through its row (how it goes, how long its fade
// through white lasts), so the table is what the game does, not a picture of
// it. `pomeline --print-screen-graph` draws it; the autoplay's lap reaches
// every row except those listed in kNotReachedByAutoplay.

#include <array>
#include <cstddef>
#include <string_view>

namespace screen_graph {

enum class Screen {
    Download,
    Room,
    Chapter,
    Talk,
    VideoOffer,
    Special,
    Album,
    Settings,
    ShareLayer,
    VideoPopup,
    TutorialLayer,
    ReviewPopup,
    SecondRoundLayer,
    MovieFinishPopup,
};

enum class Move {
    /// The new scene takes the place of the running one.
    Replace,
    /// The new scene covers the running one, which comes back when it leaves.
    Push,
    /// Back to the scene under the running one.
    Pop,
    /// The new scene, every scene below the running one discarded.
    Reset,
    /// A layer or popup added over the running scene.
    Overlay,
};

/// Every move the game makes between its screens, in the order of the table.
enum class Step : std::size_t {
    DownloadToChapter,
    DownloadToRoom,
    RoomToChapter,
    TutorialToChapter,
    RoomToTalk,
    RoomToAlbum,
    RoomToSettings,
    LoginBonusToVoice,
    ChapterToRoom,
    ChapterToNextLap,
    TalkToRoom,
    TalkToVideoOffer,
    TalkHomeToRoom,
    VideoOfferToRoom,
    VoiceToRoom,
    AlbumToRoom,
    SettingsToRoom,
    AlbumToReplay,
    AlbumToSpecialScene,
    SpecialToAlbum,
    RoomShareLayer,
    RoomVideoPopup,
    RoomTutorialLayer,
    ChapterTutorialLayer,
    RoomReviewPopup,
    RoomSecondRoundLayer,
    RoomMovieFinishPopup,
};

struct Transition {
    Step step;
    /// Its name in the autoplay's report and the drawing.
    std::string_view name;
    Screen from;
    /// What takes it.
    std::string_view event;
    Screen to;
    Move move;
    /// The fade through white; 0 for none.
    float fadeSeconds;
};

inline constexpr float kSceneFade = 2.0f;

// clang-format off
inline constexpr std::array kTransitions{
    //         step                       name                     from               event                                                        to                        move            fade
    Transition{Step::DownloadToChapter,   "download-chapter",      Screen::Download,  "tap after the update, a new game or a chapter under way",   Screen::Chapter,          Move::Replace,  kSceneFade},
    Transition{Step::DownloadToRoom,      "download-room",         Screen::Download,  "tap after the update, a game under way",                    Screen::Room,             Move::Replace,  kSceneFade},
    Transition{Step::RoomToChapter,       "room-chapter",          Screen::Room,      "level-up: the experience bar full",                         Screen::Chapter,          Move::Replace,  kSceneFade},
    Transition{Step::TutorialToChapter,   "tutorial-chapter",      Screen::Room,      "the tutorial's level-up step",                              Screen::Chapter,          Move::Replace,  kSceneFade},
    Transition{Step::RoomToTalk,          "room-talk",             Screen::Room,      "talk button",                                               Screen::Talk,             Move::Push,     kSceneFade},
    Transition{Step::RoomToAlbum,         "room-album",            Screen::Room,      "album button",                                              Screen::Album,            Move::Replace,  kSceneFade},
    Transition{Step::RoomToSettings,      "room-settings",         Screen::Room,      "settings button",                                           Screen::Settings,         Move::Replace,  kSceneFade},
    Transition{Step::LoginBonusToVoice,   "loginbonus-voice",      Screen::Room,      "the login bonus's button on a voice day",                   Screen::Special,          Move::Replace,  kSceneFade},
    Transition{Step::ChapterToRoom,       "chapter-room",          Screen::Chapter,   "the chapter ends",                                          Screen::Room,             Move::Replace,  kSceneFade},
    Transition{Step::ChapterToNextLap,    "chapter-nextlap",       Screen::Chapter,   "the lap's last chapter ends",                               Screen::Chapter,          Move::Replace,  kSceneFade},
    Transition{Step::TalkToRoom,          "talk-room",             Screen::Talk,      "the conversation ends",                                     Screen::Room,             Move::Pop,      kSceneFade},
    Transition{Step::TalkToVideoOffer,    "talk-videooffer",       Screen::Talk,      "the day's last conversation ends, a video ready",           Screen::VideoOffer,       Move::Reset,    kSceneFade},
    Transition{Step::TalkHomeToRoom,      "talk-home-room",        Screen::Talk,      "home button",                                               Screen::Room,             Move::Reset,    kSceneFade},
    Transition{Step::VideoOfferToRoom,    "videooffer-room",       Screen::VideoOffer,"play or no thanks",                                         Screen::Room,             Move::Replace,  kSceneFade},
    Transition{Step::VoiceToRoom,         "voice-room",            Screen::Special,   "the login voice ends",                                      Screen::Room,             Move::Replace,  kSceneFade},
    Transition{Step::AlbumToRoom,         "album-room",            Screen::Album,     "back button",                                               Screen::Room,             Move::Replace,  kSceneFade},
    Transition{Step::SettingsToRoom,      "settings-room",         Screen::Settings,  "back button",                                               Screen::Room,             Move::Replace,  kSceneFade},
    Transition{Step::AlbumToReplay,       "album-replay",          Screen::Album,     "yes in a seen chapter's popup",                             Screen::Special,          Move::Push,     kSceneFade},
    Transition{Step::AlbumToSpecialScene, "album-special",         Screen::Album,     "a completed personality's special scene",                   Screen::Special,          Move::Push,     kSceneFade},
    Transition{Step::SpecialToAlbum,      "special-album",         Screen::Special,   "a replay or special scene ends or is left",                 Screen::Album,            Move::Pop,      kSceneFade},
    Transition{Step::RoomShareLayer,      "room-share",            Screen::Room,      "share button",                                              Screen::ShareLayer,       Move::Overlay,  0.0f},
    Transition{Step::RoomVideoPopup,      "room-videopopup",       Screen::Room,      "video button",                                              Screen::VideoPopup,       Move::Overlay,  0.0f},
    Transition{Step::RoomTutorialLayer,   "room-tutorial",         Screen::Room,      "a tutorial step in the room",                               Screen::TutorialLayer,    Move::Overlay,  0.0f},
    Transition{Step::ChapterTutorialLayer,"chapter-tutorial",      Screen::Chapter,   "the tutorial's step over the story's choices",              Screen::TutorialLayer,    Move::Overlay,  0.0f},
    Transition{Step::RoomReviewPopup,     "room-review",           Screen::Room,      "a review request day",                                      Screen::ReviewPopup,      Move::Overlay,  0.0f},
    Transition{Step::RoomSecondRoundLayer,"room-secondround",      Screen::Room,      "the second lap's first room",                               Screen::SecondRoundLayer, Move::Overlay,  0.0f},
    Transition{Step::RoomMovieFinishPopup,"room-moviefinish",      Screen::Room,      "a rewarded video watched to its end",                       Screen::MovieFinishPopup, Move::Overlay,  0.0f},
};
// clang-format on

/// The rows the autoplay's lap cannot take, with why.
struct NotReached {
    Step step;
    std::string_view why;
};
inline constexpr std::array kNotReachedByAutoplay{
    NotReached{Step::DownloadToRoom, "the lap starts from a new game; a run on a played folder takes it"},
    NotReached{Step::TalkHomeToRoom, "the bot ends every conversation; it never leaves one half-way"},
    NotReached{Step::AlbumToSpecialScene,
               "the album stage opens and closes the character popups; it plays no special scene"},
};

constexpr const Transition& transition(Step step) { return kTransitions[static_cast<std::size_t>(step)]; }

/// A screen's name in the report and the drawing.
std::string_view screenName(Screen screen);

} // namespace screen_graph
