/*
 * Checks typed reads and writes of a persistent key-value store, and what becomes of the data when
 * its file is damaged or disappears. One process-wide store serves all the tests; each points it
 * at its own temporary folder. There is no open call: the first use after close() opens
 * store.sqlite in the current writable path, so a close() followed by a read shows what really
 * reached the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "tests/support/TestSupport.h"

using engine::KeyValueStore;

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closed before the path changes, so that a database opened by an earlier test is not
        // carried into this one.
        store.close();
        engine::FileUtils::getInstance().setWritablePath(folder.path());
    }
    // Runs before the folder member is destroyed, so the database is closed by the time its folder
    // goes away.
    void TearDown() override { store.close(); }
    KeyValueStore& store = KeyValueStore::getInstance();
    testing_support::TemporaryFolder folder;
};

TEST_F(KeyValueStoreTest, AbsentKeysReadAsTheCallersDefault) {
    EXPECT_EQ(store.getIntegerForKey("BackgroundTime"), 0);
    EXPECT_EQ(store.getIntegerForKey("Tutorial", 1), 1);
    EXPECT_FALSE(store.getBoolForKey("Bgm"));
    EXPECT_TRUE(store.getBoolForKey("Bgm", true));
    EXPECT_EQ(store.getStringForKey("YourName", "さくら"), "さくら");
    // Reading with a default must not store that default: the key is still absent after the read
    // above.
    EXPECT_FALSE(store.hasKey("YourName"));
}

TEST_F(KeyValueStoreTest, ValuesSurviveReopeningTheDatabase) {
    store.setIntegerForKey("BackgroundTime", -2'000'000'000);
    store.setBoolForKey("Sound", true);
    // The explicit length of 10 keeps the zero byte inside the text; without it the string would
    // end after six characters.
    store.setStringForKey("SaveData", std::string("{\"a\":\"\0b\"}", 10));
    store.setStringForKey("YourName", "ゆうき");
    store.setInteger64ForKey("LoginTime", 4'102'444'800); // 2100, past 32 bits
    store.close();

    EXPECT_EQ(store.getIntegerForKey("BackgroundTime"), -2'000'000'000);
    EXPECT_EQ(store.getInteger64ForKey("LoginTime"), 4'102'444'800);
    // Cut down to 32 bits, 4102444800 would read as -192522496. The default of -1 tells a refused
    // value from that and from 0.
    EXPECT_EQ(store.getIntegerForKey("LoginTime", -1), -1) << "beyond int: the default, never a wrapped value";
    EXPECT_TRUE(store.getBoolForKey("Sound"));
    EXPECT_EQ(store.getStringForKey("SaveData"), std::string("{\"a\":\"\0b\"}", 10));
    EXPECT_EQ(store.getStringForKey("YourName"), "ゆうき");
    EXPECT_EQ(store.getDatabasePath(), folder.path() + "store.sqlite");
}

TEST_F(KeyValueStoreTest, AValueOfAnotherTypeReadsAsTheDefaultAndIsKept) {
    store.setStringForKey("Tutorial", "not a number");
    testing_support::LogCapture log;
    EXPECT_EQ(store.getIntegerForKey("Tutorial", 1), 1);
    EXPECT_TRUE(log.contains("Tutorial"));
    EXPECT_EQ(store.getStringForKey("Tutorial"), "not a number");

    // Writing an integer replaces the text and its type. The stored 0 differs from the default 1,
    // so the next read proves that the value was found.
    store.setIntegerForKey("Tutorial", 0);
    EXPECT_EQ(store.getIntegerForKey("Tutorial", 1), 0);
    store.removeKey("Tutorial");
    EXPECT_EQ(store.getIntegerForKey("Tutorial", 1), 1);
}

TEST_F(KeyValueStoreTest, AFileThatIsNotADatabaseIsMovedAsideNotDeleted) {
    {
        // The inner block closes the stream, so the text is on disk before the store first opens
        // the file.
        std::ofstream garbage(folder.path() + "store.sqlite");
        garbage << "this is not an SQLite database, but it may be what is left of the player's progress";
    }
    testing_support::LogCapture log;
    store.setStringForKey("YourName", "ゆうき");
    EXPECT_EQ(store.getStringForKey("YourName"), "ゆうき");
    EXPECT_TRUE(log.contains("unusable"));

    int asideCount = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename().string().starts_with("store.sqlite.unreadable-")) ++asideCount;
    }
    EXPECT_EQ(asideCount, 1);
}

// Removing an open file on a POSIX system only takes its name away: writes through the old handle
// would still succeed, yet be lost on closing. The store has to notice this and build a complete
// file at the path again.
TEST_F(KeyValueStoreTest, AStoreWhoseFileOrFolderIsRemovedInUseIsWrittenWholeToANewFileAtItsPath) {
    const struct {
        const char* what;
        void (*remove)(const std::string& folder);
    } removals[] = {
        {"the data folder", [](const std::string& folder) { std::filesystem::remove_all(folder); }},
        {"the store's files",
         [](const std::string& folder) {
             // SQLite keeps its write-ahead log and that log's shared-memory index beside the
             // database under these two names. Removing one that does not exist is no error.
             for (const char* name : {"store.sqlite", "store.sqlite-wal", "store.sqlite-shm"})
                 std::filesystem::remove(folder + name);
         }},
    };
    for (const auto& removal : removals) {
        SCOPED_TRACE(removal.what);
        store.setIntegerForKey("Tutorial", 0);
        store.setStringForKey("YourName", "ゆうき");
        store.setStringForKey("SaveData", "{\"Exp\":1}");
        removal.remove(folder.path());
        {
            testing_support::LogCapture log;
            store.setStringForKey("SaveData", "{\"Exp\":2}");
            store.setStringForKey("SaveData", "{\"Exp\":3}");
            // The first write after the removal reports the loss and the second finds the new file
            // in place, so two writes give one line.
            ASSERT_EQ(log.lines().size(), 1u) << "said once";
            EXPECT_TRUE(log.contains(folder.path() + "store.sqlite")) << log.lines().front();
            EXPECT_TRUE(log.contains("removed")) << log.lines().front();
        }
        EXPECT_TRUE(std::filesystem::exists(folder.path() + "store.sqlite"));
        // Closing makes the reads below come from the new file. Tutorial and YourName were not
        // written again after the removal, so they are there only if the store carried them over.
        store.close();
        // Everything the lost file held is in the new one, with the latest values.
        EXPECT_EQ(store.getIntegerForKey("Tutorial", 1), 0);
        EXPECT_EQ(store.getStringForKey("YourName"), "ゆうき");
        EXPECT_EQ(store.getStringForKey("SaveData"), "{\"Exp\":3}");
        store.close();
    }
}
