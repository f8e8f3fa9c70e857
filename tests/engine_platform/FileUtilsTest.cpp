/*
 * Checks how a relative name is resolved against an ordered list of search folders under a
 * resource root, and how files are read and replaced. The tests share one process-wide FileUtils,
 * so the fixture points it at a temporary folder and puts the old paths back afterwards. The last
 * test swaps the disk for an in-memory file source, which then answers both whether a file exists
 * and what it holds.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/platform/FileSource.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/TestSupport.h"

using engine::FileUtils;
using testing_support::TemporaryFolder;

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old settings have to be read before the setters below replace them, or TearDown
        // would restore the test's own paths.
        saved = files.getSearchPaths();
        savedRoot = files.getResourceRoot();
        files.setResourceRoot(folder.path());
        files.setSearchPaths({"res_en", "res"});
    }
    void TearDown() override {
        files.setSearchPaths(saved);
        files.setResourceRoot(savedRoot);
    }
    FileUtils& files = FileUtils::getInstance();
    TemporaryFolder folder;
    std::vector<std::string> saved;
    std::string savedRoot;
};

TEST_F(FileUtilsTest, EarlierSearchPathOverridesALaterOne) {
    folder.write("res/data/flow.csv", "japanese");
    folder.write("res_en/data/flow.csv", "english");
    folder.write("res/data/items.csv", "only japanese");

    EXPECT_EQ(files.getStringFromFile("data/flow.csv"), "english");
    EXPECT_EQ(files.getStringFromFile("data/items.csv"), "only japanese");
    EXPECT_EQ(files.fullPathForFilename("data/items.csv"), folder.path() + "res/data/items.csv");
}

// A missing file is an ordinary answer, not an error, so callers can't tell it from an empty file
// by its contents; isFileExist makes the difference.
TEST_F(FileUtilsTest, MissingFileReadsAsEmptyWithoutALogLine) {
    testing_support::LogCapture log;
    EXPECT_FALSE(files.isFileExist("data/none.csv"));
    EXPECT_EQ(files.getStringFromFile("data/none.csv"), "");
    EXPECT_TRUE(files.getDataFromFile("data/none.csv").empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileUtilsTest, SearchPathAddedAtTheFrontWinsAndAbsolutePathsWork) {
    folder.write("res/a.txt", "bundled");
    const std::string downloaded = folder.write("downloaded/a.txt", "downloaded");
    // The folder is given as an absolute path, so it is searched as it stands and not below the
    // resource root. With true it goes ahead of res_en and res.
    files.addSearchPath(folder.path() + "downloaded", true);
    EXPECT_EQ(files.getStringFromFile("a.txt"), "downloaded");
    EXPECT_EQ(files.getStringFromFile(downloaded), "downloaded");
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    const std::string target = folder.path() + "nested/share.txt";
    ASSERT_TRUE(files.writeFileAtomically(target, "first version, long"));
    // The second text is shorter on purpose: overwriting in place without truncation would leave
    // the tail of the first one behind it.
    ASSERT_TRUE(files.writeFileAtomically(target, "second"));
    EXPECT_EQ(files.getStringFromFile(target), "second");
    EXPECT_FALSE(files.isFileExist(target + ".tmp"));
}

namespace {

/// Resources packed elsewhere than in files (as an APK's assets are), by full path.
class PackedSource : public engine::FileSource {
public:
    explicit PackedSource(std::map<std::string, std::string> files) : files_(std::move(files)) {}
    bool isFile(const std::string& path) const override { return files_.count(path) > 0; }
    std::optional<std::string> read(const std::string& path) const override {
        const auto found = files_.find(path);
        // The content "unreadable" stands for a failed read: isFile still says yes for such a
        // path, while read returns nullopt, just as for an unknown path.
        if (found == files_.end() || found->second == "unreadable") return std::nullopt;
        return found->second;
    }

private:
    std::map<std::string, std::string> files_;
};

} // namespace

TEST_F(FileUtilsTest, ResourcesAreFoundAndReadThroughTheInstalledFileSource) {
    // On disk, but not in the source: the source alone decides.
    folder.write("res/data/flow.csv", "from the disk");
    const std::string root = folder.path();
    // Keys are full paths because the source is asked only after a search folder has been joined
    // to the name.
    files.setFileSource(std::make_shared<PackedSource>(
        std::map<std::string, std::string>{{root + "res/data/items.csv", "packed"},
                                           {root + "res_en/data/items.csv", "packed english"},
                                           {root + "res/data/broken.csv", "unreadable"}}));
    testing_support::LogCapture log;
    EXPECT_EQ(files.getStringFromFile("data/items.csv"), "packed english");
    EXPECT_EQ(files.fullPathForFilename("data/items.csv"), root + "res_en/data/items.csv");
    EXPECT_FALSE(files.isFileExist("data/flow.csv"));
    EXPECT_EQ(files.getStringFromFile("data/broken.csv"), "");
    // The one line comes from broken.csv, which exists but can't be read. The lookup of flow.csv,
    // absent from the source, adds none.
    EXPECT_EQ(log.lines().size(), 1u) << "an unreadable file is named in one line";
    // Null brings back reading from the disk. TearDown restores only the paths, so the test has to
    // do this itself.
    files.setFileSource(nullptr);
    EXPECT_EQ(files.getStringFromFile("data/flow.csv"), "from the disk");
    EXPECT_EQ(files.getStringFromFile("data/items.csv"), "");
}
