// The part-file writer against files of every shape around its blocks: the bytes on disk and
// the digest taken beside them must both be exactly what arrived, however it was cut up.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/network/HashingFileWriter.h"
#include "engine/platform/network/Md5.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr std::size_t MiB = 1u << 20;

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return bytes;
}

std::string readAll(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return std::move(content).str();
}

struct Shape {
    const char* name;
    std::size_t kept;  // bytes the file has from an earlier run (continued when > 0)
    std::size_t added; // bytes written now
    std::size_t chunk; // bytes per write
};

TEST(HashingFileWriterTest, TheFileAndItsDigestHoldExactlyWhatArrived) {
    const Shape shapes[] = {
        {"nothing", 0, 0, 1},
        {"a few bytes", 0, 5, 2},
        {"one block less a byte", 0, MiB - 1, 16384},
        {"exactly one block", 0, MiB, 16384},
        {"one block and a byte", 0, MiB + 1, 16384},
        {"more blocks than the pool holds, in odd chunks", 0, 9 * MiB + 12345, 100003},
        {"one write larger than a block", 0, 3 * MiB + 7, 3 * MiB + 7},
        {"continued after some blocks", 2 * MiB + 3, 5 * MiB, 524288},
    };
    testing_support::TemporaryFolder folder;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::string whole = patterned(shape.kept + shape.added);
        const std::string path = folder.path() + "part";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, shape.kept);
        engine::HashingFileWriter writer;
        ASSERT_TRUE(writer.open(path, shape.kept > 0));
        for (std::size_t at = shape.kept; at < whole.size(); at += shape.chunk)
            ASSERT_TRUE(writer.write(std::string_view(whole).substr(at, shape.chunk)));
        ASSERT_TRUE(writer.close());
        EXPECT_EQ(writer.finishDigest(), engine::Md5::ofBytes(whole));
        EXPECT_TRUE(readAll(path) == whole);
    }
}

TEST(HashingFileWriterTest, AFileThatCannotBeOpenedSaysWhy) {
    testing_support::TemporaryFolder folder;
    engine::HashingFileWriter writer;
    EXPECT_FALSE(writer.open(folder.path() + "no/such/folder/part", false));
    EXPECT_EQ(writer.errorNumber(), ENOENT);
    EXPECT_FALSE(writer.write("bytes"));
}

TEST(HashingFileWriterTest, AFullDiskIsReportedByItsErrno) {
    // /dev/full takes no bytes: every write fails as on a full disk.
    engine::HashingFileWriter writer;
    ASSERT_TRUE(writer.open("/dev/full", false));
    const std::string block = patterned(2 * MiB);
    EXPECT_FALSE(writer.write(block));
    EXPECT_FALSE(writer.close());
    EXPECT_EQ(writer.errorNumber(), ENOSPC);
}

} // namespace
