#pragma once
// Builds node trees and timelines from layout files (format: README.md beside this header).
//
// Names: the code passes the content's name, e.g. "scene/MainScene.csb". It
// is kept as the loaded root's layout name; the file read is the same path
// with its extension replaced by ".json" ("scene/MainScene.json"), found
// through FileUtils' search paths. A name that already ends in ".json" is
// used as it is.
//
// Bad input never throws: a missing file, broken JSON, an unknown node type or
// property, or a bad value logs one line naming the file and the problem and
// loads what it can. A missing or broken file gives an empty node (still
// named after the layout), and a timeline with no animations.
// Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "engine/layout/Timeline.h"
#include "engine/layout/TimelineData.h"
#include "engine/scene/Node.h"

namespace engine {

class LayoutLoader {
public:
    /// The node tree of `name`, autoreleased; never null.
    static Node* createNode(std::string_view name);
    /// A new timeline over the animations of `name`, autoreleased; never null.
    static Timeline* createTimeline(std::string_view name);
    /// The parsed animation data of `name`, cached per name until clearCache();
    /// a missing or broken file is read again next time.
    static std::shared_ptr<const TimelineData> loadTimelineData(std::string_view name);
    /// "scene/MainScene.csb" -> "scene/MainScene.json".
    static std::string fileNameFor(std::string_view name);
    /// Forgets cached timeline data (after the resource package changed).
    static void clearCache();
};

} // namespace engine
