// A store that cannot be written now (a file-size limit, a full disk, a
// read-only file system, another process's lock) is never taken for damage:
// the file stays where it is, the changes wait in memory, read back from
// there, and reach the disk once the trouble ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::KeyValueStore;
namespace fs = std::filesystem;

constexpr std::size_t kTmpfsBytes = 1 << 20;

/// Larger than anything the store's files hold yet, so writing it needs new space.
std::string bigSave(char fill) { return "{\"History\":\"" + std::string(300'000, fill) + "\"}"; }

struct Trouble {
    const char* name;
    /// What the log line says about it while the store is open (none: a file
    /// system with open files cannot turn read-only), and when the store is
    /// opened during it.
    const char* reason;
    const char* reasonAtOpen;
    bool needsTmpfs;
    /// Whether the store is opened during it after a crash left its log behind.
    bool afterACrashToo;
    /// Starts the trouble for the store in `folder`; the store may be open or closed.
    std::function<void(const std::string& folder)> begin;
    std::function<void(const std::string& folder)> end;
};

void setFileSizeLimit(rlim_t bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

void fillTheDisk(const std::string& folder) {
    std::ofstream filler(folder + "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
}

std::unique_ptr<testing_support::SqliteWriteLockHolder> lockHolder;

const Trouble kTroubles[] = {
    {"file size limit", "disk I/O error", "disk I/O error", false, true,
     [](const std::string&) {
         signal(SIGXFSZ, SIG_IGN);
         setFileSizeLimit(0);
     },
     [](const std::string&) { setFileSizeLimit(RLIM_INFINITY); }},
    {"full disk", "database or disk is full", "disk I/O error", true, true, fillTheDisk,
     [](const std::string& folder) { fs::remove(folder + "filler"); }},
    {"locked by another process", "database is locked", "database is locked", false, true,
     [](const std::string& folder) {
         lockHolder = std::make_unique<testing_support::SqliteWriteLockHolder>(folder + "store.sqlite");
         ASSERT_TRUE(lockHolder->holding());
     },
     [](const std::string&) { lockHolder.reset(); }},
    {"read-only file system", nullptr, "unable to open database file", true, false,
     [](const std::string& folder) { ASSERT_TRUE(testing_support::remountReadOnly(folder)); },
     [](const std::string& folder) { ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT, nullptr), 0); }},
};

std::vector<std::string> asideFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("store.sqlite.unreadable")) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

enum class Moment { WhileOpen, AtOpen, AtOpenAfterACrash };

std::string momentName(Moment moment) {
    switch (moment) {
    case Moment::WhileOpen:
        return "_WhileOpen";
    case Moment::AtOpen:
        return "_AtOpen";
    case Moment::AtOpenAfterACrash:
        return "_AtOpenAfterACrash";
    }
    return {};
}

/// A process that writes and ends without closing the store, as a crash
/// would: the change is only in the log (and its index) beside the file.
void crashAfterWriting(const std::string& key, const std::string& value) {
    const pid_t child = fork();
    if (child == 0) {
        KeyValueStore::getInstance().setStringForKey(key, value);
        _exit(0);
    }
    waitpid(child, nullptr, 0);
}

/// The whole story of one trouble, run in a child process.
void liveThrough(const Trouble& trouble, Moment moment, const std::string& folder) {
    if (trouble.needsTmpfs && !testing_support::mountPrivateTmpfs(folder, kTmpfsBytes)) {
        testing_support::skipChild("no private tmpfs on this machine");
    }
    auto& store = KeyValueStore::getInstance();
    store.close();
    engine::FileUtils::getInstance().setWritablePath(folder);
    store.setStringForKey("SaveData", "{\"Exp\":12}");
    store.setIntegerForKey("Tutorial", 0);
    store.setStringForKey("Nickname", "ゆき");
    const bool closedBefore = moment != Moment::WhileOpen;
    if (closedBefore) store.close();
    if (moment == Moment::AtOpenAfterACrash) {
        crashAfterWriting("Nickname", "はる");
        ASSERT_GT(fs::file_size(folder + "store.sqlite-wal"), 0u);
    }
    const std::string nickname = moment == Moment::AtOpenAfterACrash ? "はる" : "ゆき";

    trouble.begin(folder);
    if (::testing::Test::HasFatalFailure()) return;
    {
        testing_support::LogCapture log;
        const std::string save = bigSave('a');
        store.setStringForKey("SaveData", save);
        store.setIntegerForKey("ItemCount", 5);
        store.commit(KeyValueStore::Batch().setInteger("LaunchTime", 77).remove("Tutorial"));
        EXPECT_EQ(store.heldWriteCount(), 4u);
        EXPECT_EQ(store.getStringForKey("Nickname"), nickname) << "the last saved values are read";
        EXPECT_EQ(store.getStringForKey("SaveData"), save);
        EXPECT_EQ(store.getIntegerForKey("ItemCount"), 5);
        EXPECT_FALSE(store.hasKey("Tutorial"));
        store.setStringForKey("YourName", "ゆうき");
        EXPECT_EQ(store.getStringForKey("YourName"), "ゆうき");
        EXPECT_TRUE(asideFiles(folder).empty()) << "a good store was moved aside";
        ASSERT_EQ(log.lines().size(), 1u) << "one line when the trouble starts";
        // Opening after a crash may succeed (the log's index is already there) and writing fail.
        const bool namesTheCause = log.contains(closedBefore ? trouble.reasonAtOpen : trouble.reason) ||
                                   (moment == Moment::AtOpenAfterACrash && log.contains(trouble.reason));
        EXPECT_TRUE(namesTheCause) << log.lines().front();
        EXPECT_TRUE(log.contains("stays in place")) << log.lines().front();
    }
    trouble.end(folder);
    testing_support::LogCapture log;
    // The next frame after the retry interval saves what was held.
    store.setRetryInterval(std::chrono::milliseconds(0));
    engine::Director::getInstance().step(1.0f / 60);
    EXPECT_EQ(store.heldWriteCount(), 0u);
    EXPECT_TRUE(log.contains("saved"));
    store.close();
    EXPECT_EQ(store.getStringForKey("SaveData"), bigSave('a'));
    EXPECT_EQ(store.getIntegerForKey("ItemCount"), 5);
    EXPECT_EQ(store.getIntegerForKey("LaunchTime"), 77);
    EXPECT_EQ(store.getStringForKey("YourName"), "ゆうき");
    EXPECT_EQ(store.getStringForKey("Nickname"), nickname);
    EXPECT_FALSE(store.hasKey("Tutorial"));
    EXPECT_TRUE(asideFiles(folder).empty());
    store.close();
}

struct Case {
    int trouble;
    Moment moment;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    for (int index = 0; index < static_cast<int>(std::size(kTroubles)); ++index) {
        if (kTroubles[index].reason) all.push_back({index, Moment::WhileOpen});
        all.push_back({index, Moment::AtOpen});
        if (kTroubles[index].afterACrashToo) all.push_back({index, Moment::AtOpenAfterACrash});
    }
    return all;
}

class KeyValueStoreTroubleTest : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(KeyValueStoreTroubleTest, AGoodStoreStaysInPlaceAndCatchesUpWhenTheTroubleEnds) {
    const Trouble& trouble = kTroubles[GetParam().trouble];
    testing_support::TemporaryFolder folder;
    const int status = testing_support::runInChild([&] { liveThrough(trouble, GetParam().moment, folder.path()); });
    if (status == testing_support::kChildSkipped) GTEST_SKIP() << "no private tmpfs on this machine";
    EXPECT_EQ(status, 0) << trouble.name;
}

INSTANTIATE_TEST_SUITE_P(Troubles, KeyValueStoreTroubleTest, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string name = kTroubles[info.param.trouble].name;
    for (char& c : name)
        if (c == ' ' || c == '-') c = '_';
    return name + momentName(info.param.moment);
});

TEST(KeyValueStoreLockTest, AWriteToALockedStoreWaitsInMemoryNotOnTheMainThread) {
    testing_support::TemporaryFolder folder;
    auto& store = KeyValueStore::getInstance();
    store.close();
    engine::FileUtils::getInstance().setWritablePath(folder.path());
    store.setIntegerForKey("Tutorial", 0);
    testing_support::LogCapture log;
    {
        testing_support::SqliteWriteLockHolder holder(folder.path() + "store.sqlite");
        ASSERT_TRUE(holder.holding());
        // 120 frames, each changing a key: none is lost, one line is logged.
        for (int frame = 0; frame < 120; ++frame) {
            store.setIntegerForKey("BackgroundTime", frame);
            engine::Director::getInstance().step(1.0f / 60);
        }
        EXPECT_EQ(store.getIntegerForKey("BackgroundTime"), 119);
        EXPECT_EQ(store.heldWriteCount(), 1u);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_FALSE(store.flush()) << "still locked";
    }
    EXPECT_TRUE(store.flush());
    store.close();
    EXPECT_EQ(store.getIntegerForKey("BackgroundTime"), 119);
    store.close();
}
