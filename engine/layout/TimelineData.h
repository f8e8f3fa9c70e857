#pragma once
// The animation data of one layout file, shared (read-only) by every Timeline
// made from it. See README.md for the file format.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// What a track animates. Values per key frame:
/// Position [x, y], Scale [x, y], Rotation [degrees], Opacity [0..255],
/// Visible [0 or 1], Color [r, g, b], Texture (a file name).
enum class TimelineProperty { Position, Scale, Rotation, Opacity, Visible, Color, Texture };

struct Keyframe {
    int frame = 0;
    std::array<float, 3> values{};
    std::string texture;
    /// Linear interpolation towards the next key frame; false holds the value until then.
    bool tween = true;
};

struct TimelineTrack {
    /// Path from the layout root to the animated node ("" = the root itself).
    std::string nodePath;
    TimelineProperty property = TimelineProperty::Position;
    /// Sorted by frame.
    std::vector<Keyframe> keyframes;
};

/// A named frame range: frames `startFrame` .. `endFrame`, both included.
struct AnimationInfo {
    std::string name;
    int startFrame = 0;
    int endFrame = 0;
};

struct TimelineData {
    /// The layout name the code asked for ("node/ShareBtn.csb").
    std::string layoutName;
    /// Last frame of the whole timeline.
    int duration = 0;
    std::vector<AnimationInfo> animations;
    std::vector<TimelineTrack> tracks;

    const AnimationInfo* findAnimation(std::string_view name) const;
};

} // namespace engine
