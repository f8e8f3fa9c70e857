/*
 * Callers append jobs under one mutex, and a single worker thread takes them from the front,
 * encodes and writes each with the mutex released, then reports the result. One condition variable
 * announces a queued job, an ended job and the request to stop, so each waiter rechecks its own
 * condition.
 */
#include "engine/render/PngSaveQueue.h"

#include <system_error>
#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/PngEncoder.h"

namespace engine {

PngSaveQueue::~PngSaveQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    // The lock is released by now because the worker needs it to drain the queue. With no save
    // ever queued there is no thread to join.
    if (worker_.joinable()) worker_.join();
}

bool PngSaveQueue::enqueue(RgbaImage image, std::string fullPath, Finished finished) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!worker_.joinable()) {
        try {
            // The new thread blocks on mutex_, held here, until the job below is in the queue.
            worker_ = std::thread(&PngSaveQueue::work, this);
        } catch (const std::system_error& error) {
            logError("render texture: cannot start the thread that saves " + fullPath + ": " + error.what());
            return false;
        }
    }
    jobs_.push_back(Job{std::move(image), std::move(fullPath), std::move(finished)});
    changed_.notify_all();
    return true;
}

void PngSaveQueue::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The job being written has already left jobs_, so busy_ stands for it. Calling this from a
    // `finished` callback would never return, as busy_ stays set until the callback ends.
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void PngSaveQueue::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Stopping still drains the queue: a save that was accepted is written.
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        const bool saved = write(job);
        if (job.finished) job.finished(saved);
        // Frees the picture and the callback's captures before waiters see the queue idle.
        job = Job{};
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

bool PngSaveQueue::write(const Job& job) {
    const RgbaImage& image = job.image;
    // Rows are tightly packed, four bytes a pixel; a picture without size comes back as an empty
    // string.
    const std::string png =
        encodePng(image.pixels.data(), image.width, image.height, image.width * 4, PixelOrder::Rgba);
    if (png.empty()) {
        logError("render texture: cannot encode the picture for " + job.fullPath);
        return false;
    }
    // Writing touches no state of the file service, so it is safe off the main thread.
    return FileUtils::getInstance().writeFileAtomically(job.fullPath, png);
}

} // namespace engine
