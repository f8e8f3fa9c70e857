/*
 * Builds a run's script as a list of named functions and leaves calling them to whoever asked for
 * it. The order matters, because a stage starts from the screen and counts an earlier one left:
 * playChapter, for one, expects the story scene that levelUp stops on.
 */
#include "desktop/autoplay/AutoplayStages.h"

#include "desktop/autoplay/StagePlays.h"

namespace autoplay {

std::vector<Stage> autoplayStages(int flows) {
    std::vector<Stage> stages;
    stages.push_back({"download", playDownload, {}});
    stages.push_back({"opening", playOpening, {}});
    stages.push_back({"tutorial", playTutorial, {}});
    stages.push_back({"loginbonus", takeLoginBonus, {}});
    // With flows at 2 this adds levelup-1 to away-1, then levelup-2 to away-2; zero or less adds
    // none. awayAndBack comes after talk because it expects the spent conversation to be refilled.
    for (int flow = 1; flow <= flows; ++flow) {
        const std::string number = std::to_string(flow);
        stages.push_back({"levelup-" + number, levelUp, {}});
        stages.push_back({"chapter-" + number, playChapter, {}});
        stages.push_back({"talk-" + number, talk, {}});
        stages.push_back({"away-" + number, awayAndBack, {}});
    }
    stages.push_back({"album", visitAlbum, {}});
    stages.push_back({"settings", visitSettings, {}});
    stages.push_back({"share", shareToTwitter, {}});
    stages.push_back({"video", watchVideo, {}});
    stages.push_back({"video-offer", watchOfferedVideo, {}});
    stages.push_back({"week-of-logins", playWeekOfLogins, {}});
    return stages;
}

} // namespace autoplay
