/*
 * Received bytes are gathered into blocks, and each full block is written to the file and then
 * handed to a second thread that feeds it to the md5. The calling thread runs open(), write() and
 * close(), while hashBlocks() runs on the hasher thread. Blocks circulate from filling_ to toHash_
 * and back through free_, with mutex_ and changed_ guarding the two lists and the flags. The
 * digest is complete only after close(), which waits for the hasher and adds the last partial
 * block itself.
 */
#include "engine/platform/network/HashingFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {
namespace {

// Large enough that a write and a hand-over per block cost nothing beside its bytes,
// few enough that a transfer holds little memory.
constexpr std::size_t blockBytes = 1u << 20;
// Four blocks of 1 MiB each bound the pool at 4 MiB; write() waits when all of them are queued or
// being hashed.
constexpr std::size_t blockCount = 4;

} // namespace

HashingFileWriter::HashingFileWriter() = default;

HashingFileWriter::~HashingFileWriter() {
    // Closing first drains the queue, so the hasher is idle when it is told to stop.
    if (isOpen()) close();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (hasher_.joinable()) hasher_.join();
}

bool HashingFileWriter::open(const std::string& path, bool append) {
    error_ = 0;
    // The digest is replaced without the lock, which relies on an earlier file having been closed
    // and the hasher being idle.
    digest_ = Md5();
    if (append) digest_.updateFromFile(path);
    descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
    if (descriptor_ < 0) error_ = errno;
    return isOpen();
}

bool HashingFileWriter::write(std::string_view bytes) {
    if (!isOpen() || error_ != 0) return false;
    while (!bytes.empty()) {
        if (!filling_) {
            std::unique_lock lock(mutex_);
            // A new block is made only when none is free and fewer than four exist; otherwise this
            // waits for the hasher to return one.
            changed_.wait(lock, [this] { return !free_.empty() || blocksMade_ < blockCount; });
            if (free_.empty()) {
                filling_ = std::make_unique<Block>();
                filling_->reserve(blockBytes);
                ++blocksMade_;
            } else {
                filling_ = std::move(free_.back());
                free_.pop_back();
            }
        }
        const std::size_t taken = std::min(bytes.size(), blockBytes - filling_->size());
        filling_->insert(filling_->end(), bytes.data(), bytes.data() + taken);
        bytes.remove_prefix(taken);
        if (filling_->size() == blockBytes) sendFull();
        if (error_ != 0) return false;
    }
    return true;
}

void HashingFileWriter::sendFull() {
    if (!writeBlock(*filling_)) return;
    // The thread starts with the first full block, so a file under 1 MiB never needs it, and it
    // then stays for later files.
    if (!hasher_.joinable()) hasher_ = std::thread([this] { hashBlocks(); });
    {
        std::lock_guard lock(mutex_);
        toHash_.push_back(std::move(filling_));
    }
    changed_.notify_all();
}

bool HashingFileWriter::writeBlock(const Block& block) {
    std::size_t done = 0;
    while (done < block.size()) {
        const ssize_t written = ::write(descriptor_, block.data() + done, block.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // A short write continues from where it stopped, while a return of zero counts as EIO, so
        // the loop cannot spin without progress.
        if (written <= 0) {
            error_ = written < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

void HashingFileWriter::hashBlocks() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !toHash_.empty() || stopping_; });
        // The queue is tested rather than the stop flag, so blocks still waiting at shutdown are
        // hashed before the thread ends.
        if (toHash_.empty()) return;
        std::unique_ptr<Block> block = std::move(toHash_.front());
        toHash_.pop_front();
        // While the lock is released the block is in neither list; this flag keeps close() from
        // taking the empty queue for a finished digest.
        hashing_ = true;
        lock.unlock();
        digest_.update({block->data(), block->size()});
        block->clear();
        lock.lock();
        hashing_ = false;
        free_.push_back(std::move(block));
        changed_.notify_all();
    }
}

bool HashingFileWriter::close() {
    if (!isOpen()) return false;
    if (error_ == 0 && filling_ && !filling_->empty()) writeBlock(*filling_);
    {
        // The digest is whole once the hasher has taken every block sent to it.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return toHash_.empty() && !hashing_; });
    }
    if (filling_) {
        // The tail is hashed here only after the wait above, which keeps the bytes in file order
        // and digest_ in one thread's hands at a time.
        digest_.update({filling_->data(), filling_->size()});
        filling_->clear();
    }
    // The disk starts on the file now, while the next one arrives: the flush before the install
    // then finds most of it written.
    if (error_ == 0) ::sync_file_range(descriptor_, 0, 0, SYNC_FILE_RANGE_WRITE);
    // A failure of the close is recorded only when no earlier one is, so errorNumber() keeps the
    // first cause.
    if (::close(descriptor_) != 0 && error_ == 0) error_ = errno;
    descriptor_ = -1;
    return error_ == 0;
}

} // namespace engine
