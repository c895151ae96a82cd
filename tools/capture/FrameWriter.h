#pragma once
// Where captured frames go, on a thread of its own: the pixels read back from frame n are handed
// on (to a PNG file or to the video's encoder) while the capture draws frame n + 1. A frame that
// repeats the one before, whether the capture knew it without drawing it or its pixels came out
// the same, is handed on as a repeat, so the sink need not convert or encode it again.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FrameWriter {
  public:
    // Takes frame n as `width` x `height` RGB pixels, bottom row first as OpenGL reads them;
    // `repeated` when they are those of the frame handed on before it, unchanged. Returns false
    // with `error` set to stop the capture.
    using Sink = std::function<bool(int64_t n, const std::vector<uint8_t>& bottomUp, bool repeated,
                                    std::string& error)>;

    FrameWriter(int width, int height, Sink sink);
    // Waits for the frames handed over so far.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // A buffer for the next frame's pixels as OpenGL reads them (bottom row first); hand it back
    // with write(). Waits while too many frames are still queued.
    std::vector<uint8_t> takeBuffer();
    void write(int64_t n, std::vector<uint8_t> bottomUp);
    // Frame n shows exactly what the frame written last showed.
    void repeat(int64_t n);
    // Waits until every frame handed over is done; false, with the first error, if the sink
    // failed. After a failure later frames are dropped.
    bool finish(std::string& error);
    // True once the sink has failed: later frames are dropped, so the capture may stop.
    bool failed();

  private:
    struct Job {
        int64_t n;
        bool repeat;
        std::vector<uint8_t> bottomUp;
    };
    void run();

    const int width_;
    const int height_;
    Sink sink_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::vector<std::vector<uint8_t>> spare_;
    int buffersOut_ = 0; // taken and not yet done
    bool busy_ = false;
    bool stopping_ = false;
    bool failed_ = false;
    std::string error_;
    std::thread thread_;
};
