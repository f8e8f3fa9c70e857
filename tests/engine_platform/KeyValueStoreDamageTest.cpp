// Real damage — a file that is not a database, an empty file, a page
// overwritten below the header — is kept aside under a name no other file
// has, and a new store starts; nothing is deleted.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::KeyValueStore;

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// A store of many pages, written and closed, then one page in the middle overwritten.
void overwriteAPageBelowTheHeader(const std::string& path) {
    auto& store = KeyValueStore::getInstance();
    for (int key = 0; key < 60; ++key)
        store.setStringForKey("Key" + std::to_string(key), std::string(1500, static_cast<char>('a' + key % 26)));
    store.close();
    std::string bytes = readFile(path);
    ASSERT_GT(bytes.size(), 8u * 4096);
    for (std::size_t offset = 4 * 4096; offset < 5 * 4096; ++offset)
        bytes[offset] = static_cast<char>(offset * 7);
    writeFile(path, bytes);
}

struct Damage {
    const char* name;
    void (*make)(const std::string& path);
};

const Damage kDamages[] = {
    {"not a database",
     [](const std::string& path) {
         writeFile(path, "this is not an SQLite database, but it may be what is left of the player's progress");
     }},
    {"empty file", [](const std::string& path) { writeFile(path, ""); }},
    {"page overwritten", overwriteAPageBelowTheHeader},
};

class KeyValueStoreDamageTest : public ::testing::TestWithParam<Damage> {
protected:
    void SetUp() override {
        store.close();
        engine::FileUtils::getInstance().setWritablePath(folder.path());
        engine::Clock::setFixedTime(1'700'000'000);
    }
    void TearDown() override {
        store.close();
        engine::Clock::clearFixedTime();
    }
    KeyValueStore& store = KeyValueStore::getInstance();
    testing_support::TemporaryFolder folder;
};

} // namespace

TEST_P(KeyValueStoreDamageTest, IsKeptAsideUnderAFreshNameAndANewStoreStarts) {
    const std::string path = folder.path() + "store.sqlite";
    GetParam().make(path);
    const std::string damaged = readFile(path);
    // A file kept aside earlier in the same second must survive.
    const std::string earlier = path + ".unreadable-1700000000";
    writeFile(earlier, "kept aside before");

    testing_support::LogCapture log;
    EXPECT_EQ(store.getStringForKey("Key3", "absent"), "absent");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("unusable")) << log.lines().front();
    EXPECT_TRUE(log.contains(earlier + "-2")) << log.lines().front();
    EXPECT_EQ(readFile(earlier), "kept aside before");
    EXPECT_EQ(readFile(earlier + "-2"), damaged);

    store.setStringForKey("YourName", "ゆうき");
    store.close();
    EXPECT_EQ(store.getStringForKey("YourName"), "ゆうき");
    EXPECT_EQ(log.lines().size(), 1u) << "the new store is sound";
}

INSTANTIATE_TEST_SUITE_P(Damages, KeyValueStoreDamageTest, ::testing::ValuesIn(kDamages), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
});
