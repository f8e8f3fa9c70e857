#pragma once
// What tells the four script players apart in their presentation: one
// description per player (story chapters, conversations, special scenes and
// replays, the movie offer). The players share the presentation kit and read
// their differences from here; their own steps (end test, cursor, what a
// choice does, how the scene ends) live in each scene.

#include <string_view>

/// When a line's music name reaches the music channel.
enum class LineMusic {
    /// Every line, an empty name included.
    EveryLine,
    /// Only names that are not empty; an empty one keeps the music playing.
    NamedOnly,
    /// Never: the scene plays its own music.
    SceneMusic,
};

/// How a figure leaves when a line names none.
enum class FigureExit { FadeOut, AtOnce };

struct ScriptPlayerTraits {
    std::string_view layout;
    /// The name given to the layout root (the main view).
    std::string_view mainViewName;
    float textLineHeight;
    std::string_view tapAreaName;
    int tapAreaZOrder;
    LineMusic music;
    /// The speaker tag is shown exactly when the line names a speaker; otherwise it keeps the layout's visibility.
    bool nameTagFollowsName;
    FigureExit figureExit;
    /// A newly built figure is made fully opaque.
    bool newFigureOpaque;
    /// The marker plays "Skip" while skip mode is on.
    bool markerShowsSkip;
    /// The choice popup layout; empty when the player has no choices.
    std::string_view choicePopup;
};

namespace script_players {

inline constexpr ScriptPlayerTraits kStory{"scene/StoryScene.csb",
                                           "MainScene",
                                           36,
                                           "TapArea",
                                           100,
                                           LineMusic::EveryLine,
                                           true,
                                           FigureExit::FadeOut,
                                           true,
                                           true,
                                           "layer/SelectPopup2.csb"};
inline constexpr ScriptPlayerTraits kTalk{"scene/TalkScene.csb",
                                          "TalkScene",
                                          42,
                                          "TouchArea",
                                          100,
                                          LineMusic::SceneMusic,
                                          true,
                                          FigureExit::AtOnce,
                                          false,
                                          false,
                                          "layer/SelectPopup3.csb"};
inline constexpr ScriptPlayerTraits kSpecial{"scene/StoryScene.csb",
                                             "MainScene",
                                             36,
                                             "TapArea",
                                             100,
                                             LineMusic::NamedOnly,
                                             true,
                                             FigureExit::FadeOut,
                                             true,
                                             true,
                                             "layer/SelectPopup2.csb"};
inline constexpr ScriptPlayerTraits kMovie{"scene/MovieRecommendScene.csb",
                                           "MovieScene",
                                           36,
                                           "TouchArea",
                                           0,
                                           LineMusic::SceneMusic,
                                           false,
                                           FigureExit::FadeOut,
                                           true,
                                           false,
                                           ""};

} // namespace script_players
