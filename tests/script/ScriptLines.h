#pragma once
// Builders of script lines in the shipped tab-separated formats, so a test
// reads like the script it plays.

#include <string>

namespace script_lines {

struct StoryLine {
    int id = 0;
    std::string name;
    std::string text;
    int jump = 0;
    std::string chara;
    std::string background;
    int nextFlow = 0;
    std::string bgm;
    std::string still;
    std::string voice;
};

/// One line of a story-format script (chapters, special and movie scripts).
inline std::string story(const StoryLine& line) {
    return std::to_string(line.id) + "\t" + line.name + "\t" + line.text + "\t" + std::to_string(line.jump) + "\t\t" +
           line.chara + "\t" + line.background + "\t" + std::to_string(line.nextFlow) + "\t\t" + line.bgm + "\t\t" +
           line.still + "\t" + line.voice + "\n";
}

struct TalkLine {
    int pattern = 1;
    int id = 0;
    std::string name;
    std::string text;
    int jump = 0;
    int love = 0;
    std::string chara;
    std::string background;
    std::string voice;
};

inline constexpr const char* kTalkHeader =
    "Pattern\tId\tName\tDescription\tJump\tLove\tChara\tBackground\tBgm\tSe\tVoice\n";

/// One line of a talk script (the file starts with kTalkHeader).
inline std::string talk(const TalkLine& line) {
    return std::to_string(line.pattern) + "\t" + std::to_string(line.id) + "\t" + line.name + "\t" + line.text + "\t" +
           std::to_string(line.jump) + "\t" + std::to_string(line.love) + "\t" + line.chara + "\t" + line.background +
           "\t\t\t" + line.voice + "\n";
}

} // namespace script_lines
