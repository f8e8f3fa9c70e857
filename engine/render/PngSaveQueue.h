#pragma once
// Writes captured pictures as PNG files on a worker thread of its own, one
// after the other in the order they were queued, so a later save of the same
// file wins. Each file is encoded in memory and written atomically (a
// temporary beside it, flushed to disk, renamed into place): a reader sees the
// previous file or the whole new one, never half a picture.
//
// The worker starts with the first save. Destroying the queue waits for the
// saves already queued (a full-screen picture takes about 20 ms), so an
// orderly exit during a save neither crashes nor leaves a file half-written; a
// process killed mid-save keeps the previous file (a stray temporary may stay).

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/scene/RenderTexture.h"

namespace engine {

class PngSaveQueue {
public:
    /// Called on the worker thread once a save has ended: true when the whole file is in place.
    using Finished = std::function<void(bool saved)>;

    PngSaveQueue() = default;
    ~PngSaveQueue();
    PngSaveQueue(const PngSaveQueue&) = delete;
    PngSaveQueue& operator=(const PngSaveQueue&) = delete;

    /// Queues `image` (RGBA rows from the top, now the queue's own) to be written to `fullPath`.
    /// False, with one log line, when the worker cannot be started; `finished` is then never called.
    bool enqueue(RgbaImage image, std::string fullPath, Finished finished);
    /// Blocks until every save queued so far has ended and its `finished` has returned.
    void waitUntilIdle();

private:
    struct Job {
        RgbaImage image;
        std::string fullPath;
        Finished finished;
    };

    void work();
    static bool write(const Job& job);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace engine
