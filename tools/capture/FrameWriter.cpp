#include "FrameWriter.h"

#include <cstring>

namespace {
// Frames read back and not yet written: enough to keep both threads busy, few enough that a slow
// encoder holds the drawing back instead of piling frames up in memory.
constexpr int MaxBuffers = 3;
} // namespace

FrameWriter::FrameWriter(int width, int height, Sink sink)
    : width_(width), height_(height), sink_(std::move(sink)), thread_([this] { run(); }) {}

FrameWriter::~FrameWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::vector<uint8_t> FrameWriter::takeBuffer() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return buffersOut_ < MaxBuffers; });
    ++buffersOut_;
    if (!spare_.empty()) {
        std::vector<uint8_t> buffer = std::move(spare_.back());
        spare_.pop_back();
        return buffer;
    }
    return std::vector<uint8_t>(size_t(width_) * size_t(height_) * 3);
}

void FrameWriter::write(int64_t n, std::vector<uint8_t> bottomUp) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(Job{n, false, std::move(bottomUp)});
    }
    changed_.notify_all();
}

void FrameWriter::repeat(int64_t n) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Repeats hold no buffer; bound them all the same so the queue cannot grow without end.
        changed_.wait(lock, [this] { return jobs_.size() < size_t(4 * MaxBuffers); });
        jobs_.push_back(Job{n, true, {}});
    }
    changed_.notify_all();
}

bool FrameWriter::finish(std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    error = error_;
    return !failed_;
}

bool FrameWriter::failed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

void FrameWriter::run() {
    // The pixels handed on last, kept to hand on again and to compare the next frame with.
    std::vector<uint8_t> last;
    bool haveLast = false;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        const bool skip = failed_;
        lock.unlock();

        std::string error;
        bool ok = true;
        if (!skip) {
            bool repeated = job.repeat;
            if (!repeated) {
                // A drawn frame that came out as the one before it (a picture at rest, a phase
                // that has ended) is a repeat too; a memcmp costs far less than an encode.
                repeated = haveLast && job.bottomUp.size() == last.size() &&
                           std::memcmp(job.bottomUp.data(), last.data(), last.size()) == 0;
                if (!repeated) {
                    // Keep these pixels; the buffer they replace goes back for reuse.
                    std::swap(last, job.bottomUp);
                    haveLast = true;
                }
            }
            ok = sink_(job.n, last, repeated, error);
        }

        lock.lock();
        if (!job.repeat) {
            // The first frame's buffer stays as `last`: one more buffer is made in its place.
            if (!job.bottomUp.empty()) {
                spare_.push_back(std::move(job.bottomUp));
            }
            --buffersOut_;
        }
        if (!ok && !failed_) {
            failed_ = true;
            error_ = error;
        }
        busy_ = false;
        changed_.notify_all();
    }
}
