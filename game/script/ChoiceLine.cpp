/*
 * Reads choice lines with stateless helpers that recognise one, count its choices and work out
 * where the cursor goes next.
 */
#include "game/script/ChoiceLine.h"

#include <vector>

#include "engine/base/Log.h"
#include "game/script/PresentationKit.h"
#include "game/script/ScriptConfig.h"
#include "game/state/Util.h"

bool isChoiceName(const std::string& name) { return name.find(script_config::kChoiceWord) != std::string::npos; }

int choiceCount(const std::string& name) {
    const std::vector<std::string> pieces = PresentationKit::split(name, script_config::kChoiceCountSeparator);
    // split() drops empty pieces, so "select:3" gives 3, while "select:" has one piece and ends up
    // as 1.
    const int count = pieces.size() >= 2 ? Util::stringParse<int>(pieces[1]) : 0;
    if (count >= 1) return count;
    engine::logError("script: choice line \"" + name + "\" announces no number of choices; offering one");
    return 1;
}

int choiceTarget(int lineId, int jump) { return jump == 0 ? lineId + 1 : jump; }
