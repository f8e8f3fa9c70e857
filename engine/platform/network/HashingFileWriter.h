#pragma once
// Writes a download into its file in large blocks and takes the file's md5 on a
// thread of its own as the blocks go by: the transfer's thread only copies what
// arrives, so checking a file costs the download no time of its own. Blocks
// come from a small fixed pool, so a slow disk or hasher holds the transfer back
// instead of filling memory. Internal to the network module; one thread uses it.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/platform/network/Md5.h"

namespace engine {

class HashingFileWriter {
public:
    HashingFileWriter();
    ~HashingFileWriter();
    HashingFileWriter(const HashingFileWriter&) = delete;
    HashingFileWriter& operator=(const HashingFileWriter&) = delete;

    /// Creates `path` anew, or with `append` continues it (its bytes so far are read once, into
    /// the digest). False when it cannot be opened: errorNumber() says why.
    bool open(const std::string& path, bool append);
    bool isOpen() const { return descriptor_ >= 0; }
    /// Adds `bytes` to the file. False once a write failed: errorNumber() says why.
    bool write(std::string_view bytes);
    /// Writes what is still held and closes the file. False when a write or the close failed.
    bool close();
    /// After close(): the md5 of every byte of the file; empty when it could not be taken.
    std::string finishDigest() { return digest_.finish(); }
    /// The errno of the first failure; 0 when none.
    int errorNumber() const { return error_; }

private:
    using Block = std::vector<char>;

    void sendFull();
    bool writeBlock(const Block& block);
    void hashBlocks();

    int descriptor_ = -1;
    int error_ = 0;
    Md5 digest_;
    std::unique_ptr<Block> filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Block>> toHash_;
    std::vector<std::unique_ptr<Block>> free_;
    std::size_t blocksMade_ = 0;
    bool hashing_ = false;
    bool stopping_ = false;
    std::thread hasher_;
};

} // namespace engine
