// The room's server account and login against the real development server
// (and a loopback server with staged replies for the replies it never
// sends), and the login bonus layer it shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "engine/json/JsonText.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/app/ServerConfig.h"
#include "game/room/LoginBonusLayer.h"
#include "game/script/SpecialScene.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/room/RoomTestFixture.h"
#include "tools/devserver/DevServer.h"

namespace {

// The process-wide store that the room writes its account to. Replacing the harness leaves its
// entries in place, so a test must set the keys it depends on.
engine::KeyValueStore& keys() { return engine::KeyValueStore::getInstance(); }

// Lets the real room talk to a server on this machine over HTTP. Replies arrive from worker
// threads and take effect while frames run, so the tests step frames instead of simply waiting.
class LoginTest : public RoomTest {
protected:
    /// Frames until `done` (the replies come from worker threads; a reply that never comes is the test
    /// runner's time limit, never a deadline of ours that a loaded machine could miss).
    bool stepUntil(const std::function<bool()>& done) {
        // The condition is tested first, so one that already holds costs no frame. The short sleep
        // leaves the processor to the threads that fetch the replies.
        while (!done()) {
            harness->stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The loop ends only once the condition held, so it must be one that stays true when asked
        // again here.
        return done();
    }
    // Looks only at the direct children of the room's view and gives null when no bonus layer is
    // there.
    LoginBonusLayer* bonus() const {
        for (engine::Node* child : view()->getChildren())
            if (auto* layer = dynamic_cast<LoginBonusLayer*>(child)) return layer;
        return nullptr;
    }
    /// Settles the replies in flight: frames until nothing is pending.
    void settle() {
        stepUntil([] { return engine::HttpClient::getInstance().getPendingCount() == 0; });
        // One more frame after the last reply, so that whatever its handling added to the room has
        // been through a frame before the test looks.
        harness->stepFrames(1);
    }
};

TEST_F(LoginTest, TheFirstRoomAfterTheTutorialCreatesTheAccountOnceAndLogsInEveryEntry) {
    testing_support::TemporaryFolder serverData;
    devserver::DevServerSettings settings;
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The address is
    // therefore known only after start, and is read below that call.
    settings.port = 0;
    // The accounts live in a temporary folder, so the server starts without any. The folder is
    // declared before the server and so outlives it.
    settings.databasePath = serverData.path() + "accounts.sqlite";
    devserver::DevServer server(settings);
    ASSERT_TRUE(server.start());
    // Must come before the room is entered, since entering sends the first request.
    ServerConfig::setServerUrl(server.getBaseUrl());
    startAfterTutorial();

    enterRoom();
    ASSERT_TRUE(stepUntil([&] { return bonus() != nullptr; })) << "day 1 of a new account";
    const std::string uuid = keys().getStringForKey("UUID");
    EXPECT_TRUE(devserver::isWellFormedUuid(uuid)) << uuid;
    EXPECT_EQ(keys().getIntegerForKey("LoginTime"), kNow);
    // Counts the analytics entries that carry the new account's id: the user is to be reported
    // once, when the account is created.
    const auto users = std::count_if(analytics().entries.begin(), analytics().entries.end(),
                                     [&](const auto& entry) { return entry.kind == "user" && entry.label == uuid; });
    EXPECT_EQ(users, 1);
    EXPECT_EQ(server.getRequestCount(), 2u) << "one account, one login";

    // Later the same day: a login that reports 0 shows nothing and keeps the account.
    harness.emplace();
    enterRoom();
    settle();
    EXPECT_EQ(bonus(), nullptr);
    EXPECT_EQ(keys().getStringForKey("UUID"), uuid);
    // Two requests from the first entry and one login now. A count of 4 would mean that a second
    // account had been requested.
    EXPECT_EQ(server.getRequestCount(), 3u);
    server.stop();
}

// Stored before each reply and different from all the timestamps sent, so finding it again proves
// that a refused reply wrote nothing.
constexpr std::int64_t kUnchangedLoginTime = 7;

// One staged reply with what it must lead to. Bonus day and login time are separate because a
// reply with count 0 is valid: it stores its timestamp but shows no layer.
struct ReplyCase {
    const char* name;
    std::string body;
    int bonusDay; ///< 0: no bonus layer
    std::int64_t loginTime = 1700000123;
};

// The staged replies differ in their bodies only. A reply counts as a whole or not at all: one
// field of the wrong type or out of range means no bonus and no new login time.
TEST_F(LoginTest, LoginRepliesAreJudgedByTheirBodies) {
    network_testing::FaultServer server;
    ServerConfig::setServerUrl(server.url(""));
    // The numbers written as 1e300 are valid JSON but fit no integer type, so their range has to
    // be checked before they are converted. 2147483648 is one more than a signed 32-bit number
    // holds, and 4294967296 one more than an unsigned one.
    const ReplyCase cases[] = {
        {"count 3", R"({"status": true, "data": {"count": 3, "timestamp": 1700000123}})", 3},
        {"count 0", R"({"status": true, "data": {"count": 0, "timestamp": 1700000123}})", 0},
        {"false status", R"({"status": false, "data": {"count": 3, "timestamp": 1700000123}})", 0, kUnchangedLoginTime},
        {"null data", R"({"status": true, "data": null})", 0, kUnchangedLoginTime},
        {"not JSON", "<html>502 Bad Gateway</html>", 0, kUnchangedLoginTime},
        {"count as text", R"({"status": true, "data": {"count": "3", "timestamp": 1700000123}})", 0,
         kUnchangedLoginTime},
        {"status as text", R"({"status": "true", "data": {"count": 3, "timestamp": 1700000123}})", 0,
         kUnchangedLoginTime},
        {"count past int", R"({"status": true, "data": {"count": 1e300, "timestamp": 1700000123}})", 0,
         kUnchangedLoginTime},
        // Past 19 January 2038, when seconds since 1970 no longer fit 32 bits.
        {"timestamp of 2038", R"({"status": true, "data": {"count": 3, "timestamp": 2147483648}})", 3, 2147483648},
        {"timestamp of 2106", R"({"status": true, "data": {"count": 4, "timestamp": 4294967296}})", 4, 4294967296},
        {"timestamp past any clock", R"({"status": true, "data": {"count": 3, "timestamp": 1e300}})", 0,
         kUnchangedLoginTime},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        harness.emplace();
        // A stored UUID makes the room skip the account request, which is why exactly one request
        // is expected further down.
        keys().setStringForKey("UUID", "0d6d0d62-8b4e-4d0b-9a33-2b1d6f0f7a01");
        keys().setInteger64ForKey("LoginTime", kUnchangedLoginTime);
        // Forgets the requests of the case before, so that the count below covers this case alone.
        server.clearRequests();
        server.stage("/api/login/", {.body = c.body});
        startAfterTutorial();
        enterRoom();
        settle();
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, "/api/login/");
        EXPECT_EQ(requests[0].body, "uuid=0d6d0d62-8b4e-4d0b-9a33-2b1d6f0f7a01");
        // Read with the 64-bit getter, because two of the cases store times that do not fit 32
        // bits.
        EXPECT_EQ(keys().getInteger64ForKey("LoginTime"), c.loginTime);
        // Looks at the entry as it is stored, since the number getter alone would not tell a
        // number from a text with the same digits.
        const auto stored = keys().getStoredText("LoginTime");
        ASSERT_TRUE(stored.has_value());
        EXPECT_FALSE(stored->isString) << "stored as a number, as it always was";
        if (c.bonusDay == 0) {
            EXPECT_EQ(bonus(), nullptr);
        } else {
            ASSERT_NE(bonus(), nullptr);
            // Cell 4 is the cell of the current day, whatever the count is.
            auto* today = dynamic_cast<engine::Text*>(
                bonus()->getMainView()->findNode("Container/ScrollNode/Cell4/Container/DayLabel"));
            ASSERT_NE(today, nullptr);
            EXPECT_EQ(today->getString(), "DAY " + std::to_string(c.bonusDay));
        }
    }
}

TEST_F(LoginTest, AReplyAfterTheRoomWasLeftIsStillHandledOnThatRoom) {
    network_testing::FaultServer server;
    ServerConfig::setServerUrl(server.url(""));
    server.stage("/api/login/", {.body = R"({"status": true, "data": {"count": 2, "timestamp": 1700000500}})"});
    keys().setStringForKey("UUID", "0d6d0d62-8b4e-4d0b-9a33-2b1d6f0f7a01");
    startAfterTutorial();
    // This reference lets the test look into the room after another scene has replaced it.
    engine::RefPtr<MainScene> left(enterRoom());
    // Left at once, before any reply can arrive: only the request holds the room now.
    harness->runScene(engine::Scene::create());
    settle();
    EXPECT_EQ(keys().getIntegerForKey("LoginTime"), 1700000500);
    // bonus() searches the view of the test's room, so the children of the room that was left are
    // gone through directly.
    bool bonusOnLeftRoom = false;
    for (engine::Node* child : left->getMainView()->getChildren())
        bonusOnLeftRoom |= dynamic_cast<LoginBonusLayer*>(child) != nullptr;
    EXPECT_TRUE(bonusOnLeftRoom);
}

// After a reply without a usable id the room must stop: nothing is stored, and no login follows
// with an empty or broken id.
TEST_F(LoginTest, AnAccountReplyWithoutAUsableUuidStoresNothingAndDoesNotLogIn) {
    network_testing::FaultServer server;
    ServerConfig::setServerUrl(server.url(""));
    // A number, an empty text, an array instead of an object, a body that is not JSON, and an id
    // that would break the form: sent as uuid=a&b=c it would read as two fields.
    for (const char* body : {R"({"uuid": 12})", R"({"uuid": ""})", R"(["uuid"])", "not json", R"({"uuid": "a&b=c"})"}) {
        SCOPED_TRACE(body);
        harness.emplace();
        server.clearRequests();
        server.stage("/api/account/", {.body = body});
        startAfterTutorial();
        enterRoom();
        settle();
        EXPECT_EQ(keys().getStringForKey("UUID"), "");
        // The single request is the one for the account; a second would be a login without an
        // account.
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].path, "/api/account/");
    }
}

// ---- The login bonus layer ----------------------------------------------------

class LoginBonusTest : public RoomTest {
protected:
    // Builds the layer for the given login count over a freshly entered room and runs one frame.
    // The result is null when the layer could not be created, so callers check it first.
    LoginBonusLayer* show(int count) {
        startAfterTutorial();
        enterRoom();
        LoginBonusLayer* layer = LoginBonusLayer::create(count);
        // The high order puts the layer above everything the room itself shows.
        if (layer) view()->addChild(layer, 10000);
        harness->stepFrames(1);
        return layer;
    }
    // Turns each state of a cell into a text, so the tests can compare a whole strip with a plain
    // table. A cell that is missing and one that is invisible both read as "hidden".
    std::string cellText(LoginBonusLayer* layer, int cell) const {
        engine::Node* node = layer->getMainView()->findNode("Container/ScrollNode/Cell" + std::to_string(cell));
        if (!node || !node->isVisible()) return "hidden";
        auto* label = dynamic_cast<engine::Text*>(node->findNode("Container/DayLabel"));
        return label ? label->getString() : "no label";
    }
    // Gives the file name of the cell's picture, or "" when the cell has no sprite.
    std::string picture(LoginBonusLayer* layer, int cell) const {
        auto* sprite = dynamic_cast<engine::Sprite*>(
            layer->getMainView()->findNode("Container/ScrollNode/Cell" + std::to_string(cell) + "/Container/Thm"));
        return sprite ? sprite->getTextureFile() : "";
    }
    /// Past "In", "Scroll" and today's "Open".
    void waitForOpen() { advance(3.0f); }
};

TEST_F(LoginBonusTest, TheDayStripAroundToday) {
    // Cell 4 is the current day, the cells before it the past days and those after it the next
    // ones. Login 3 would put day 0 into cell 1, which is therefore hidden; login 39 has day 36
    // there. The spaces and the bare number in some texts belong to the expected labels.
    const struct {
        int count;
        std::array<const char*, 6> cells;
    } cases[] = {
        {1, {"hidden", "hidden", "hidden", "DAY 1", " DAY 2", "DAY 3"}},
        {3, {"hidden", "DAY 1", "DAY 2", "DAY 3", " DAY 4", "DAY 5"}},
        {39, {"36", "DAY 37", "DAY 38", "DAY 39", " DAY 40", "hidden"}},
        {40, {"37", "DAY 38", "DAY 39", "DAY 40", "hidden", "hidden"}},
        {41, {"38", "DAY 39", "DAY 40", "DAY 41", "hidden", "hidden"}},
        {85, {"82", "DAY 83", "DAY 84", "DAY 85", "hidden", "hidden"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        harness.emplace();
        LoginBonusLayer* layer = show(c.count);
        ASSERT_NE(layer, nullptr);
        // Cells are numbered from 1 and the array from 0, hence the shift by one.
        for (int cell = 1; cell <= 6; ++cell)
            EXPECT_EQ(cellText(layer, cell), c.cells[cell - 1]) << "cell " << cell;
        // Today's record, wrapping past the 40-day table: day 41 is day 1 again, day 85 day 5.
        const LoginBonus* today = layer->recordForDay(c.count);
        ASSERT_NE(today, nullptr);
        // Taking 1 off before the remainder keeps the last day in the table: login 40 gives 39 %
        // 40 + 1 = 40, where 40 % 40 would give 0.
        EXPECT_EQ(today->getDay(), (c.count - 1) % 40 + 1);
        EXPECT_EQ(picture(layer, 4), "images/loginbonus/" + today->getImgName());
        auto* text = dynamic_cast<engine::Text*>(layer->getMainView()->findNode("Container/TextLabel"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), today->getDescription());
    }
}

// Upcoming days are shown up to day 40 only, even when the table has more records, while the cell
// of the current day goes on counting past it.
TEST_F(LoginBonusTest, TheNextDaysEndAtTheFortiethDayHoweverLongTheTable) {
    // The shipped 40 days and `extra` more, from a package folder searched first.
    const auto longerTable = [](int extra) {
        std::ifstream shipped(testing_support::sourcePath("content/res/data/loginbonus.csv"));
        std::string table((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
        // Adds tab-separated records for days 41 and up, so extra = 5 gives days 41 to 45. The
        // shipped table has to end with a line break, or the first new record would run into day
        // 40.
        for (int day = 41; day <= 40 + extra; ++day)
            table += std::to_string(day) + "\tvoice\textra\tbonus_voice.png\tdata/special/login_02.csv\n";
        return table;
    };
    const struct {
        int extra;
        int count;
        const char* next;
        const char* afterNext;
    } cases[] = {
        {1, 38, " DAY 39", "DAY 40"}, {1, 39, " DAY 40", "hidden"}, {1, 40, "hidden", "hidden"},
        {5, 39, " DAY 40", "hidden"}, {5, 40, "hidden", "hidden"},  {5, 43, "hidden", "hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("a table of " + std::to_string(40 + c.extra) + " days, login " + std::to_string(c.count));
        testing_support::TemporaryFolder package;
        package.write("data/loginbonus.csv", longerTable(c.extra));
        // Put in front of the other paths, so this table hides the shipped one. It must be in
        // place before the layer is built.
        engine::FileUtils::getInstance().addSearchPath(package.path(), true);
        harness.emplace();
        LoginBonusLayer* layer = show(c.count);
        // Taken out again before the first assertion, because a failed one leaves the test at once
        // and the path would then point to a deleted folder.
        engine::FileUtils::getInstance().removeSearchPath(package.path());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(cellText(layer, 4), "DAY " + std::to_string(c.count));
        EXPECT_EQ(cellText(layer, 5), c.next);
        EXPECT_EQ(cellText(layer, 6), c.afterNext);
    }
}

TEST_F(LoginBonusTest, TheCellsOnTheCardStandInItsMiddleWhateverDaysThereAre) {
    // These counts leave out cells on either side: login 1 shows cells 4 to 6, and login 40 only
    // cells 2 to 4 once the strip has moved.
    for (int count : {1, 2, 3, 39, 40}) {
        SCOPED_TRACE(count);
        harness.emplace();
        LoginBonusLayer* layer = show(count);
        ASSERT_NE(layer, nullptr);
        // The strip is still moving before this, so positions read earlier would not be the final
        // ones.
        waitForOpen();
        engine::Node* card = layer->getMainView()->findNode("Container");
        ASSERT_NE(card, nullptr);
        const float middle = card->convertToWorldSpace({card->getContentSize().width / 2, 0}).x;
        // Cell 1 has slid off the card; the others that show stand around its middle.
        float left = 1e9f, right = -1e9f;
        for (int cell = 2; cell <= 6; ++cell) {
            engine::Node* node = layer->getMainView()->findNode("Container/ScrollNode/Cell" + std::to_string(cell));
            if (!node || !node->isVisible()) continue;
            // A cell's position is in its parent's space; converting it through the parent makes
            // it comparable with the card's middle.
            const float x = node->getParent()->convertToWorldSpace(node->getPosition()).x;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        EXPECT_NEAR((left + right) / 2, middle, 1.0f);
    }
}

// Shows that the layer does its bookkeeping while it is built, with no press of the button: the
// review point is used, the game is saved and the day's scene is marked as seen.
TEST_F(LoginBonusTest, BuildingRecordsTheDayAndSavesAndTheReviewPointGoesOnce) {
    LoginBonusLayer* layer = show(3);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(data().getReviewFlg());
    const auto& points = data().getReviewPoint();
    EXPECT_EQ(std::count(points.begin(), points.end(), "Login3"), 0);
    EXPECT_FALSE(keys().getStringForKey("SaveData").empty());

    // Clears the flag that the first showing set. It could come back only if the same login gave
    // its review point again.
    data().setReviewFlg(false);
    harness.emplace();
    show(3);
    EXPECT_FALSE(data().getReviewFlg()) << "the point was used up";

    // A voice day is seen as soon as the layer is built.
    harness.emplace();
    show(2);
    EXPECT_NE(std::find(data().doneStory.begin(), data().doneStory.end(), "data/special/login_02.csv"),
              data().doneStory.end());
}

TEST_F(LoginBonusTest, AFeverDaysEmptyScriptNameIsRecordedAndSavedOnce) {
    // Days 3 and 39 are fever days: their records name no scene.
    for (int count : {3, 39, 3}) {
        SCOPED_TRACE(count);
        harness.emplace();
        ASSERT_NE(show(count), nullptr);
        EXPECT_EQ(std::count(data().doneStory.begin(), data().doneStory.end(), ""), 1);
        picojson::value saved;
        picojson::value doneStory;
        std::string error;
        // The save is read in two steps, because DoneStory is a text inside the saved JSON that
        // itself contains a JSON array.
        ASSERT_TRUE(engine::parseJsonText(keys().getStringForKey("SaveData"), saved, error)) << error;
        ASSERT_TRUE(saved.get("DoneStory").is<std::string>());
        ASSERT_TRUE(engine::parseJsonText(saved.get("DoneStory").get<std::string>(), doneStory, error)) << error;
        ASSERT_TRUE(doneStory.is<picojson::array>());
        std::vector<std::string> stored;
        for (const picojson::value& name : doneStory.get<picojson::array>())
            stored.push_back(name.to_str());
        // Comparing the whole list also checks the order: the empty name stands behind the entry
        // that was already there.
        EXPECT_EQ(stored, (std::vector<std::string>{"data/special/event_azatoi1.csv", ""}));
    }
}

TEST_F(LoginBonusTest, TheButtonWaitsForTodaysCellThenPlaysTheVoiceScene) {
    LoginBonusLayer* layer = show(2);
    ASSERT_NE(layer, nullptr);
    // Keeps the layer and its button usable in the test even if a press takes the layer off the
    // screen.
    engine::RefPtr<LoginBonusLayer> keep(layer);
    harness->tapAt(testing_support::SceneHarness::centreOf(*layer->getDayButton()));
    harness->stepFrames(1);
    // A scene change would put a fade on the screen, so the missing fade shows that the early tap
    // had no effect.
    EXPECT_EQ(dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance().getDrawnScene()), nullptr)
        << "inert before Open";
    waitForOpen();
    EXPECT_TRUE(layer->getDayButton()->isTouchEnabled());
    harness->tapAt(testing_support::SceneHarness::centreOf(*layer->getDayButton()));
    harness->stepFrames(1);
    // While the fade runs it is the drawn scene itself; the voice scene is found as the first
    // child of the scene it is bringing in.
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance().getDrawnScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_NE(dynamic_cast<SpecialScene*>(fade->getIncomingScene()->getChildren().front()), nullptr);
}

// The key has to follow the same rule as a tap: no effect while the button is inert, and the
// button's own action once it is open.
TEST_F(LoginBonusTest, SpaceOrReturnPressTheButtonOnceItTakesTouches) {
    LoginBonusLayer* layer = show(2);
    ASSERT_NE(layer, nullptr);
    engine::RefPtr<LoginBonusLayer> keep(layer);
    auto key = [] { engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kAdvance); };
    key();
    harness->stepFrames(1);
    EXPECT_EQ(dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance().getDrawnScene()), nullptr)
        << "inert before Open";
    waitForOpen();
    key();
    harness->stepFrames(1);
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance().getDrawnScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_NE(dynamic_cast<SpecialScene*>(fade->getIncomingScene()->getChildren().front()), nullptr);
}

TEST_F(LoginBonusTest, AFeverDayStartsAFreeFeverASecondLater) {
    // Two chances are set beforehand, so that the check at the end can tell a free fever from one
    // that costs a chance.
    data().setFeverCnt(2);
    LoginBonusLayer* layer = show(3);
    ASSERT_NE(layer, nullptr);
    engine::RefPtr<LoginBonusLayer> keep(layer);
    auto* label = dynamic_cast<engine::Text*>(layer->getDayButton()->findNode("PositiveBtnLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "OK");
    waitForOpen();
    harness->tapAt(testing_support::SceneHarness::centreOf(*layer->getDayButton()));
    harness->stepFrames(1);
    // The tap removes the layer at once, while the fever itself begins only a second later.
    EXPECT_EQ(layer->getParent(), nullptr);
    // A tenth more than the second's delay, after which the music must have changed to that of the
    // fever.
    advance(1.1f);
    EXPECT_EQ(CustomAudioManager::getInstance().getCurrentBgm(), "fever.mp3");
    // Runs well into the fever before the chances are read, so a deduction made after its start
    // would be noticed as well.
    advance(4.0f);
    EXPECT_EQ(data().getFeverCnt(), 2) << "a free fever leaves the day's chances";
}

} // namespace
