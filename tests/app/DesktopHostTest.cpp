// The desktop host: notifications printed and kept with their due time,
// cancelled as a phone would; the device language from the locale or the
// flag; the analytics log of JSON lines; and the game's application leaving
// and coming back on it.

#include "desktop/host/DesktopHost.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <picojson.h>

#include "desktop/host/DesktopNotifications.h"
#include "desktop/host/JsonLinesAnalytics.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/host/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "game/app/LanguageManager.h"
#include "game/app/LocalNotification.h"
#include "game/flow/GameApplication.h"
#include "game/state/DataManager.h"
#include "game/state/DataManagerTesting.h"
#include "tests/app/AppTestFixture.h"

namespace {

// Drives the desktop host through the classes the game itself uses, LocalNotification,
// LanguageManager and Analytics, and then reads what the host left behind: text in a string
// stream, a file of pending notifications and a log of JSON lines. Each test installs the host
// first, so that later calls reach it and not the recording host of the base fixture. Installing
// it again stands for a new process, because the files in the store outlive the installation. The
// clock stands at kNow and moves only when a test advances it, so due times can be compared as
// exact sums.
class DesktopHostTest : public RunningAppTest {
protected:
    // An empty language means no flag was given, which leaves the choice to the locale.
    void installWithLanguage(std::string language) {
        desktop::DesktopHostOptions options;
        options.language = std::move(language);
        options.output = &printed;
        desktop::installDesktopHost(options);
    }
    // The delay counts seconds from the current clock, not a date: 60 becomes a due time of kNow +
    // 60. Draining the pool at the end releases the autoreleased Data object within the test.
    static void schedule(long delay, std::string body) {
        LocalNotification::Data* data = LocalNotification::Data::create();
        data->setFireDate(delay);
        data->setAlertAction("ポムリーヌ");
        data->setAlertBody(std::move(body));
        LocalNotification::scheduleLocal(data, 0);
        engine::AutoreleasePool::getInstance().drain();
    }
    // A line that does not parse fails the test but is still added, so the size of the result
    // stays the number of lines in the file.
    std::vector<picojson::value> analyticsLines() const {
        std::ifstream file(engine::FileUtils::getInstance().getWritablePath() + "analytics.log");
        std::vector<picojson::value> lines;
        for (std::string line; std::getline(file, line);) {
            picojson::value value;
            EXPECT_EQ(picojson::parse(value, line), "") << line;
            lines.push_back(value);
        }
        return lines;
    }

    /// Past the tutorial, mood 60, the next conversation back in 20 minutes;
    /// then launched and sent to the background.
    void launchAndLeave(GameApplication& application) {
        DataManager& data = DataManager::getInstance();
        data.setTutorialNum(0);
        data.setMood(60);
        data.setTalkRecoveryTime(kNow + 1200);
        // A failed ASSERT leaves only this helper; the calling test goes on and would then fail on
        // its own expectations.
        ASSERT_TRUE(application.applicationDidFinishLaunching());
        application.applicationDidEnterBackground();
        engine::AutoreleasePool::getInstance().drain();
    }
    // Reads through a new DesktopNotifications object, so the result shows what was written to the
    // file and not what some object remembers. The order is that of the file.
    std::vector<std::int32_t> pendingDueTimes() {
        std::vector<std::int32_t> due;
        for (const auto& pending : desktop::DesktopNotifications(printed).readPending())
            due.push_back(pending.due);
        return due;
    }

    // The host receives the address of this stream, so it has to live as long as the host may
    // print. Tests empty it with str("") to look at the output of one step alone.
    std::ostringstream printed;
};

TEST_F(DesktopHostTest, NotificationsArePrintedAndKeptWithTheirDueTime) {
    installWithLanguage("ja");
    schedule(60, "会話数が回復したよ……🎉");
    schedule(10800, "second");
    auto pending = desktop::DesktopNotifications(printed).readPending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].due, kNow + 60);
    EXPECT_EQ(pending[0].title, "ポムリーヌ");
    EXPECT_EQ(pending[0].body, "会話数が回復したよ……🎉");
    EXPECT_EQ(pending[1].due, kNow + 10800);
    EXPECT_NE(printed.str().find("notification in 60 s (at " + std::to_string(kNow + 60) +
                                 "): ポムリーヌ: 会話数が回復したよ……🎉"),
              std::string::npos)
        << printed.str();
}

TEST_F(DesktopHostTest, ADelayBeyondTheClocksRangeIsDueAtItsEndNotInThePast) {
    installWithLanguage("ja");
    // kNow + INT_MAX is 1,700,000,000 + 2,147,483,647 = 3,847,483,647, which does not fit 32 bits.
    // Wrapped round it would be negative and look long overdue; held at INT32_MAX it stays in the
    // future, so the clearing below counts it as cancelled and not as delivered.
    schedule(INT_MAX, "never");
    auto pending = desktop::DesktopNotifications(printed).readPending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].due, INT32_MAX);
    printed.str("");
    LocalNotification::clearAllLocal();
    EXPECT_EQ(printed.str(), "notifications cancelled: 1\n");
}

TEST_F(DesktopHostTest, ClearingReportsWhatFellDueAndCancelsTheRestEvenAfterARestart) {
    installWithLanguage("ja");
    schedule(60, "due while away");
    schedule(10800, "still pending");
    // Ten minutes lie between the two due times: 60 s has passed, 10800 s has not. The clearing
    // must therefore report one as delivered and cancel the other.
    engine::Clock::advance(600);
    installWithLanguage("ja"); // a new process finds the file
    printed.str("");
    LocalNotification::clearAllLocal();
    EXPECT_EQ(printed.str(), "notification delivered while away (at " + std::to_string(kNow + 60) +
                                 "): ポムリーヌ: due while away\nnotifications cancelled: 1\n");
    EXPECT_TRUE(desktop::DesktopNotifications(printed).readPending().empty());
    printed.str("");
    LocalNotification::clearAllLocal();
    EXPECT_EQ(printed.str(), "") << "nothing pending, nothing to say";
}

TEST_F(DesktopHostTest, ADamagedNotificationLineIsReportedNotFatal) {
    installWithLanguage("ja");
    engine::FileUtils::getInstance().writeFileAtomically(desktop::DesktopNotifications::getFilePath(),
                                                         "{\"due\": 5, \"title\": \"t\", \"body\": \"b\"}\nnot json\n");
    // The capture has to exist before the file is read, since the warning is logged during the
    // reading.
    testing_support::LogCapture log;
    auto pending = desktop::DesktopNotifications(printed).readPending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].body, "b");
    EXPECT_TRUE(log.contains("line 2 is not a notification; left out: not json"));
}

TEST_F(DesktopHostTest, ADamagedNotificationsFileIsReadAsFarAsItCanAndRewritten) {
    installWithLanguage("ja");
    const std::string path = desktop::DesktopNotifications::getFilePath();
    auto& files = engine::FileUtils::getInstance();
    files.writeFileAtomically(
        path, "{\"due\":5,\"title\":\"t\",\"body\":\"first\"}\n"
              "{\"due\":1e999,\"title\":\"t\",\"body\":\"b\"}\n"
              "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
              "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\n"
              "{\"due\":99999999999,\"title\":\"t\",\"body\":\"late\"}\n");
    testing_support::LogCapture log;
    // Scheduling reads the existing entries before it adds its own. The log is checked before
    // anything else reads the file, so the two warnings come from this call.
    schedule(60, "new");
    EXPECT_TRUE(log.contains("line 2 is not a notification"));
    EXPECT_TRUE(log.contains("line 3 is not a notification"));
    std::vector<std::string> bodies;
    for (const auto& pending : desktop::DesktopNotifications(printed).readPending())
        bodies.push_back(pending.body);
    EXPECT_EQ(bodies, (std::vector<std::string>{"first", "late", "new"}));
    // Due time 5 is long past at kNow and is still listed: reading does not filter by time, only
    // clearing tells delivered from pending.
    EXPECT_EQ(pendingDueTimes(), (std::vector<std::int32_t>{5, INT32_MAX, kNow + 60}));

    // Only damage left: clearing empties the file, so it is reported once.
    files.writeFileAtomically(path, "{\"due\":1e999}\n");
    LocalNotification::clearAllLocal();
    EXPECT_EQ(files.getStringFromFile(path), "");
}

TEST_F(DesktopHostTest, TheLanguageComesFromTheFlagElseFromTheLocale) {
    installWithLanguage("en");
    EXPECT_EQ(LanguageManager::getCurrentLanguage(), LanguageManager::kEnglish);
    EXPECT_FALSE(engine::Device::isJapanese());

    const char* previous = std::getenv("LC_ALL");
    // Copied at once, because the setenv calls below may invalidate the pointer that getenv
    // returned.
    std::string saved = previous ? previous : "";
    // The numbers are the ones getCurrentLanguage returns for each locale; only 10 goes with
    // isJapanese.
    const std::pair<const char*, int> locales[] = {{"ja_JP.UTF-8", 10}, {"zh_CN.UTF-8", 2}, {"C", 0}};
    for (const auto& [locale, number] : locales) {
        setenv("LC_ALL", locale, 1);
        // Installed anew in each round so that the changed locale is looked at again.
        installWithLanguage("");
        EXPECT_EQ(LanguageManager::getCurrentLanguage(), number) << locale;
        EXPECT_EQ(engine::Device::isJapanese(), number == 10) << locale;
    }
    // A variable that was not set is removed rather than set to an empty text, which would be a
    // different environment for later tests.
    previous ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL");
}

TEST_F(DesktopHostTest, AnalyticsAreOneJsonLinePerCall) {
    installWithLanguage("ja");
    auto& sink = engine::Analytics::get();
    sink.createTracker("UA-00000000-01");
    sink.logScreenView("9MainScene");
    // The line break in the label must be written as an escape. Written raw it would split this
    // event over two lines, and neither the count of three nor the parsing would hold.
    sink.logEvent("SHARE", "ShareTwitter", "\"quoted\"\nlabel", 3);
    engine::Analytics::setSink(nullptr); // closes the file

    auto lines = analyticsLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].get("kind").to_str(), "tracker");
    EXPECT_EQ(lines[1].get("kind").to_str(), "screen");
    EXPECT_EQ(lines[1].get("name").to_str(), "9MainScene");
    EXPECT_EQ(lines[1].get("time").get<std::int64_t>(), kNow);
    EXPECT_EQ(lines[2].get("category").to_str(), "SHARE");
    EXPECT_EQ(lines[2].get("label").to_str(), "\"quoted\"\nlabel");
    EXPECT_EQ(lines[2].get("value").get<std::int64_t>(), 3);
}

TEST_F(DesktopHostTest, TheGameLeavingKeepsItsNotificationsWithTheirDueTimes) {
    installWithLanguage("ja");
    GameApplication application;
    launchAndLeave(application);
    // The conversation comes first, after 20 minutes, followed by the three welcome messages of a
    // first launch after 3, 24 and 48 hours.
    EXPECT_EQ(pendingDueTimes(), (std::vector<std::int32_t>{kNow + 1200, kNow + 10800, kNow + 86400, kNow + 172800}));
    auto pending = desktop::DesktopNotifications(printed).readPending();
    EXPECT_EQ(pending[0].body, "会話数が回復したよ……僕に会いに来て……");
    EXPECT_EQ(pending[0].title, "ポムリーヌ");
}

TEST_F(DesktopHostTest, TheGameComingBackAfterTwentyFiveMinutesCancelsAndAppliesTheTimeAway) {
    installWithLanguage("ja");
    GameApplication application;
    launchAndLeave(application);
    // 1500 s is past the conversation's 1200 s but short of 10800 s, hence one delivered and three
    // cancelled.
    engine::Clock::advance(25 * 60);
    printed.str("");
    application.applicationWillEnterForeground();
    EXPECT_EQ(printed.str(), "notification delivered while away (at " + std::to_string(kNow + 1200) +
                                 "): ポムリーヌ: 会話数が回復したよ……僕に会いに来て……\nnotifications cancelled: 3\n");
    EXPECT_TRUE(pendingDueTimes().empty());
    EXPECT_EQ(DataManager::getInstance().getMood(), 30);
    EXPECT_EQ(DataManager::getInstance().getItemCount(), 50);
}

TEST_F(DesktopHostTest, TheNextLaunchCancelsWhatAnEndedProcessLeftPending) {
    installWithLanguage("ja");
    {
        GameApplication application;
        launchAndLeave(application);
    }
    // The process ends; a new one starts ten minutes later.
    DataManagerTesting::resetInstance();
    // 600 s is less than the earliest delay of 1200 s, so nothing counts as delivered and all four
    // are cancelled.
    engine::Clock::advance(600);
    installWithLanguage("ja");
    printed.str("");
    GameApplication application;
    ASSERT_TRUE(application.applicationDidFinishLaunching());
    EXPECT_EQ(printed.str(), "notifications cancelled: 4\n");
    EXPECT_TRUE(pendingDueTimes().empty());
}

} // namespace
