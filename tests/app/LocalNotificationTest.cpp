// Local notifications as the host receives them.

#include "game/app/LocalNotification.h"

#include "engine/base/AutoreleasePool.h"
#include "tests/app/AppTestFixture.h"

namespace {

using LocalNotificationTest = AppTest;

// The record comes from create() and belongs to the autorelease pool, so callers do not release
// it; it stays usable until the pool is drained.
LocalNotification::Data* makeData(long fireDate, std::string title, std::string body) {
    LocalNotification::Data* data = LocalNotification::Data::create();
    data->setFireDate(fireDate);
    data->setAlertAction(std::move(title));
    data->setAlertBody(std::move(body));
    return data;
}

TEST_F(LocalNotificationTest, ARecordStartsEmptyAndBelongsToTheFrame) {
    auto& pool = engine::AutoreleasePool::getInstance();
    LocalNotification::Data* data = LocalNotification::Data::create();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getAlertAction(), "");
    EXPECT_EQ(data->getAlertBody(), "");
    EXPECT_EQ(data->getFireDate(), 0);
    EXPECT_TRUE(pool.contains(data));
    // Gives up the pool's hold on the record, so data must not be touched after this line.
    pool.drain();
}

TEST_F(LocalNotificationTest, TheHostGetsDelayTitleTwiceAndTheTextUnchanged) {
    // The headphone sign takes four bytes in UTF-8, so a conversion that handles only shorter
    // characters would change the text.
    const std::string body = "今日もお疲れ様……、2日目の…ログインボイス聞いてくれないかな…？🎧";
    LocalNotification::scheduleLocal(makeData(86400, "タイトル", body), 2);
    LocalNotification::scheduleLocal(makeData(0, "t", "due at once"), 0);
    // The second arguments, 2 and 0, do not show up in what the host receives.
    EXPECT_EQ(scheduled, (std::vector<Scheduled>{{86400, "タイトル", "タイトル", body}, {0, "t", "t", "due at once"}}));
    engine::AutoreleasePool::getInstance().drain();
}

TEST_F(LocalNotificationTest, ClearingReachesTheHostEvenWithNothingPending) {
    LocalNotification::clearAllLocal();
    // Nothing was scheduled, yet the repeated call must be counted too.
    LocalNotification::clearAllLocal();
    EXPECT_EQ(clearCalls, 2);
    EXPECT_TRUE(scheduled.empty());
}

TEST_F(LocalNotificationTest, WithoutTheHostClassBothCallsDoNothing) {
    removeNotificationHost();
    LocalNotification::scheduleLocal(makeData(60, "t", "b"), 0);
    LocalNotification::clearAllLocal();
    // This null goes in while the host class is gone, so it says nothing about a null with the
    // host present.
    LocalNotification::scheduleLocal(nullptr, 0);
    EXPECT_TRUE(scheduled.empty());
    EXPECT_EQ(clearCalls, 0);
    engine::AutoreleasePool::getInstance().drain();
}

} // namespace
