#pragma once
// What each autoplay stage plays (AutoplayStages.cpp lists them in play
// order): each returns the failure, empty on success.

#include <string>

namespace autoplay {

class AutoplayBot;

// The first hour.
std::string playDownload(AutoplayBot& bot);
std::string playOpening(AutoplayBot& bot);
std::string playTutorial(AutoplayBot& bot);
std::string takeLoginBonus(AutoplayBot& bot);
// A personality at a time.
std::string levelUp(AutoplayBot& bot);
std::string playChapter(AutoplayBot& bot);
std::string talk(AutoplayBot& bot);
std::string awayAndBack(AutoplayBot& bot);
// The album and the settings.
std::string visitAlbum(AutoplayBot& bot);
std::string visitSettings(AutoplayBot& bot);
// Sharing and rewarded videos.
std::string shareToTwitter(AutoplayBot& bot);
std::string watchVideo(AutoplayBot& bot);
std::string watchOfferedVideo(AutoplayBot& bot);
// A week of daily logins.
std::string playWeekOfLogins(AutoplayBot& bot);

} // namespace autoplay
