// The share bridge without the layer: the texts per personality and
// language, the unlocking posts of the album, picture saving, and hosts
// without the methods.

#include "game/share/NativeLauncher.h"
#include "engine/host/HostBridge.h"
#include "engine/host/HostCallbacks.h"
#include "engine/scene/EventDispatcher.h"
#include "game/app/HostClasses.h"
#include "game/app/LanguageManager.h"
#include "game/share/ShareConfig.h"
#include "game/share/ShareTexts.h"
#include "game/state/EventNames.h"
#include "tests/share/ShareTestFixture.h"

namespace {

using desktop::ShareAnswer;

// The tests register their own host methods on the bridge that ShareTest has already filled with
// the desktop host, and count on the later registration answering the call. A test that does not
// register its own share method still goes through the desktop host and takes its answers from the
// fixture's queue.
class NativeLauncherTest : public ShareTest {
protected:
    /// The host's share calls as they arrive: title|text|link|image.
    void recordShares(std::string_view hostClass) {
        bridge->registerStaticMethod(std::string(hostClass), "share",
                                     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                                     [this](auto arguments) {
                                         std::string call;
                                         for (const engine::HostValue& argument : arguments) {
                                             const auto* text = std::get_if<std::string>(&argument);
                                             call += (text ? *text : std::string("(null)")) + "|";
                                         }
                                         shares.push_back(call);
                                         return engine::HostNull{};
                                     });
    }
    // Unlike useLanguage, this changes what the host reports without reading the game's texts
    // again. The language cases therefore rely on the share asking the host at the moment it is
    // sent. The code is captured by value because the lambda outlives this call.
    void setHostLanguage(std::string code) {
        bridge->registerStaticMethod(std::string(host_class::kAppActivity), "getCurrentLanguage",
                                     "()Ljava/lang/String;", [code](auto) { return engine::HostValue(code); });
    }
    // Flow 0 is made current first, so that the edited row is the one the share reads. The index
    // is passed as text, which lets a case try values that are no number; at() throws if the table
    // has no flow 0.
    void setFeverText(std::string index) {
        data().setCurrentFlow(0);
        data().flows.at(0).setFeverText(std::move(index));
    }
    // Runs a host callback directly, with no share behind it, to imitate an answer that nobody is
    // waiting for.
    void answer(std::string_view hostClass, std::string_view callback) {
        engine::HostCallbacks::getInstance().invoke(hostClass, callback);
    }

    // One entry per host call, in call order. Tests that loop clear it for each case, as they
    // check for exactly one entry.
    std::vector<std::string> shares;
};

TEST_F(NativeLauncherTest, EachPersonalityHasItsTextInBothLanguagesAndOthersShareTheFirst) {
    // In English, 0, 3 and 6 have texts of their own, while 7, -1 and the non-number x must come
    // out with the text of 0, "#BoringHaru". The Japanese rows expect one tag for the known 5 and
    // the unknown 9 alike.
    const struct {
        const char* feverText;
        const char* language;
        const char* expected;
    } cases[] = {{"0", "en", "#BoringHaru"}, {"3", "en", "#EgotisticalHaru"}, {"6", "en", "#MysteriousHaru"},
                 {"7", "en", "#BoringHaru"}, {"-1", "en", "#BoringHaru"},     {"x", "en", "#BoringHaru"},
                 {"5", "ja", "#ポムリーヌ"}, {"9", "ja", "#ポムリーヌ"}};
    recordShares(host_class::kTwitter);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.feverText) + " " + c.language);
        setHostLanguage(c.language);
        setFeverText(c.feverText);
        shares.clear();
        NativeLauncher::tweet(nullptr, "/tmp/share.png");
        ASSERT_EQ(shares.size(), 1u);
        EXPECT_NE(shares[0].find(c.expected), std::string::npos) << shares[0];
        EXPECT_NE(shares[0].find(std::string(share_config::kStoreShortUrl)), std::string::npos);
        EXPECT_EQ(shares[0].find("##STORE_URL##"), std::string::npos);
        // The post's title speaks the player's language; the store page is its link, the picture's path last.
        const std::string title(std::string(c.language) == "ja" ? share_config::kAppTitle
                                                                : share_config::kEnglishAppTitle);
        // The comparison takes one character more than the title, so the bar must follow at once
        // and a longer title that merely begins the same way fails.
        EXPECT_EQ(shares[0].substr(0, title.size() + 1), title + "|") << shares[0];
        // The leading bar is part of the tail, so the store page must be a whole field and not
        // just the last words of the text before it.
        const std::string tail = "|" + std::string(share_config::kStoreUrl) + "|/tmp/share.png|";
        EXPECT_EQ(shares[0].substr(shares[0].size() - tail.size()), tail) << shares[0];
    }
    // None of the eight shares above was answered. A single listener left over shows that each new
    // share took the place of the one before instead of adding to it.
    EXPECT_EQ(engine::EventDispatcher::getInstance().listenerCount(event_names::kTwitterResult), 1u)
        << "one pending share at a time";
}

TEST_F(NativeLauncherTest, TheStoreMarkIsReplacedWhereverItStands) {
    EXPECT_EQ(share_texts::withStoreLink("a ##STORE_URL## b ##STORE_URL##", "L"), "a L b L");
    // Here the inserted link contains the mark itself. A replacement that searched its own output
    // again would never end, so the scan has to go on behind what it has just inserted, and two
    // marks come out as two marks.
    EXPECT_EQ(share_texts::withStoreLink("##STORE_URL####STORE_URL##", "##STORE_URL##"), "##STORE_URL####STORE_URL##");
    recordShares(host_class::kTwitter);
    setHostLanguage("ja");
    NativeLauncher::tweetText(nullptr, "voice ##STORE_URL## and ##STORE_URL##", "VOICE");
    ASSERT_EQ(shares.size(), 1u);
    const std::string link(share_config::kStoreShortUrl);
    // A text post carries no picture, so the fourth field is (null), while the title and the store
    // page are sent as with a picture.
    EXPECT_EQ(shares[0], std::string(share_config::kAppTitle) + "|voice " + link + " and " + link + "|" +
                             std::string(share_config::kStoreUrl) + "|(null)|");
}

TEST_F(NativeLauncherTest, AlbumPostsUnlockTheirKindOnlyWhenPosted) {
    // An empty unlocked name equals neither event name, so such a row demands that neither event
    // was posted. OTHER shows that a successful post of an unknown kind unlocks nothing, and the
    // last row that a failure shows a box.
    const struct {
        const char* kind;
        ShareAnswer answer;
        std::string_view unlocked;
        bool failureBox;
    } cases[] = {{"VOICE", ShareAnswer::Posted, "TweetVoiceComplete", false},
                 {"SCENE", ShareAnswer::Posted, "TweetSceneComplete", false},
                 {"OTHER", ShareAnswer::Posted, "", false},
                 {"VOICE", ShareAnswer::Cancelled, "", false},
                 {"SCENE", ShareAnswer::Failed, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        harness->clearPosted();
        boxes.clear();
        // The answer has to be queued before the post, because the fixture takes it when the host
        // asks and an empty queue would answer as cancelled.
        answers.push_back(c.answer);
        NativeLauncher::tweetText(nullptr, "text", c.kind);
        waitForAnswer();
        // Both events are checked in each case, so a voice post that also unlocked the scene would
        // be noticed.
        EXPECT_EQ(harness->wasPosted(event_names::kTweetVoiceComplete), c.unlocked == event_names::kTweetVoiceComplete);
        EXPECT_EQ(harness->wasPosted(event_names::kTweetSceneComplete), c.unlocked == event_names::kTweetSceneComplete);
        EXPECT_EQ(boxes.size(), c.failureBox ? 1u : 0u);
        EXPECT_EQ(engine::EventDispatcher::getInstance().listenerCount(event_names::kTwitterResult), 0u);
    }
    // A Twitter answer after the wait has ended changes nothing.
    harness->clearPosted();
    // The callback still sends its result event, but no listener is left to act on it. The list
    // must hold that one event and no unlocking event after it.
    answer(host_class::kTwitter, "success");
    EXPECT_TRUE(harness->getPosted() == std::vector<std::string>{std::string(event_names::kTwitterResult)});
}

TEST_F(NativeLauncherTest, SavingAStillCopiesItToPicturesAndSaysHowItWent) {
    const std::string still = store.write("still.png", "picture bytes");
    NativeLauncher::saveImage(still);
    harness->stepFrames(2);
    EXPECT_EQ(readFile(pictures.path() + "still.png"), "picture bytes");
    // Saving the same file again must not overwrite the first copy: the second one becomes
    // still-2.png.
    NativeLauncher::saveImage(still);
    harness->stepFrames(2);
    EXPECT_EQ(readFile(pictures.path() + "still-2.png"), "picture bytes") << "an earlier save is kept";
    NativeLauncher::saveImage(store.path() + "missing.png");
    harness->stepFrames(2);
    const Box saved{LanguageManager::getString("content_message_story_success"),
                    LanguageManager::getString("title_message_story_success")};
    const Box failed{LanguageManager::getString("message_story"), LanguageManager::getString("title_failure_purchase")};
    // Two empty texts would compare equal, so the expected ones must hold something before the
    // boxes are measured against them.
    ASSERT_FALSE(saved.message.empty() || saved.title.empty() || failed.message.empty() || failed.title.empty());
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(boxes[0] == saved && boxes[1] == saved && boxes[2] == failed)
        << boxes[0].message << " / " << boxes[2].message;

    // The album names its stills as the phone's asset paths; the desktop finds them among the game's content.
    NativeLauncher::saveImage("res/images/still/1.png");
    harness->stepFrames(2);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_TRUE(boxes[3] == saved) << boxes[3].message;
    EXPECT_EQ(readFile(pictures.path() + "1.png"),
              readFile(testing_support::sourcePath("content/res/images/still/1.png")));
}

TEST_F(NativeLauncherTest, AHostWithoutShareMethodsMakesSharesNoOps) {
    // A fresh bridge without methods takes the place of the one the fixture filled, so each
    // launcher call below finds nothing to call on the host.
    engine::HostBridge::install(std::make_shared<engine::InProcessHostBridge>());
    NativeLauncher::initTwitter();
    NativeLauncher::initFacebook();
    NativeLauncher::tweet(nullptr, "/tmp/x.png");
    NativeLauncher::facebook(nullptr, "/tmp/x.png");
    NativeLauncher::tweetText(nullptr, "t", "VOICE");
    auto& events = engine::EventDispatcher::getInstance();
    // Without a host method no answer can ever come, so a listener registered for one would stay
    // behind. The share has to leave none.
    EXPECT_EQ(events.listenerCount(event_names::kTwitterResult), 0u);
    EXPECT_EQ(events.listenerCount(event_names::kFacebookResult), 0u);
    harness->stepFrames(2);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
