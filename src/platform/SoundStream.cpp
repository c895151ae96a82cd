#include "platform/SoundStream.h"

#include "platform/SoundFile.h"
#include "platform/SoundLayerCommon.h"

#include <chrono>
#include <vector>

namespace {

// How long a worker with a full ring sleeps before it looks again: far shorter than the ring.
constexpr auto WorkerNap = std::chrono::milliseconds(5);

// The layer's own source: the file, decoded as it plays.
class FileSource final : public SoundSource {
  public:
    explicit FileSource(std::unique_ptr<SoundFile> file) : file_(std::move(file)) {}
    long read(float* out, long frames) override { return file_->read(out, frames); }
    int error() const override { return file_->error(); }
    void seek(long frame) override { file_->seek(frame); }

  private:
    std::unique_ptr<SoundFile> file_;
};

std::unique_ptr<SoundSource> openFile(const std::string& path, int rate, int& error) {
    std::unique_ptr<SoundFile> file = SoundFile::open(path, error, rate);
    if (!file) {
        return nullptr;
    }
    return std::make_unique<FileSource>(std::move(file));
}

} // namespace

bool SoundWorkerStop::nap() {
    std::unique_lock<std::mutex> lock(mutex_);
    signal_.wait_for(lock, WorkerNap, [this] { return raised_.load(); });
    return !raised_.load();
}

void SoundWorkerStop::raise() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        raised_.store(true);
    }
    signal_.notify_all();
}

void FSOUND_STREAM::fail(int code) {
    error = code;
    setLastSoundError(code);
    openState.store(SoundOpenFailed, std::memory_order_release);
}

void runSoundWorker(FSOUND_STREAM* stream, int rate, SoundSourceOpener open,
                    SoundWorkerStop& stop) {
    int error = 0;
    std::unique_ptr<SoundSource> source = (open ? open : openFile)(stream->fileName, rate, error);
    if (!source) {
        stream->fail(error);
        stream->workerDone.store(true, std::memory_order_release);
        return;
    }
    std::vector<float> chunk(size_t(DecodeChunkFrames) * SoundMixChannels);
    long count = source->read(chunk.data(), DecodeChunkFrames);
    if (count < 0) {
        stream->fail(source->error());
        stream->workerDone.store(true, std::memory_order_release);
        return;
    }
    stream->ring.write(chunk.data(), size_t(count));
    // Ready once the first buffer is decoded, so that playing can start at once.
    stream->openState.store(SoundReady, std::memory_order_release);
    uint32_t answered = 0;
    // Whether the answered request's first frames are in the ring (or its sound has none).
    bool restarted = true;
    bool decoded = count == 0;
    if (decoded) {
        stream->decodedFor.store(0, std::memory_order_release);
    }
    while (!stop.raised()) {
        const uint64_t control = stream->control.load(std::memory_order_acquire);
        if (control & FSOUND_STREAM::Ended) {
            break;
        }
        const uint32_t request = uint32_t(control / FSOUND_STREAM::OneRequest);
        if (request != answered) {
            const uint32_t ms = stream->requestedMs.load(std::memory_order_acquire);
            const long frame = long(int64_t(ms) * rate / 1000);
            source->seek(frame);
            // Everything written so far is from the old place; the callback drops it, which also
            // makes room in a full ring (one not yet playing waits for its first period).
            stream->restartFrame.store(frame, std::memory_order_relaxed);
            stream->restartAt.store(stream->ring.writtenPosition(), std::memory_order_release);
            answered = request;
            restarted = false;
            decoded = false;
            continue;
        }
        if (decoded || stream->ring.writable() < size_t(DecodeChunkFrames)) {
            stop.nap();
            continue;
        }
        count = source->read(chunk.data(), DecodeChunkFrames);
        if (count > 0) {
            stream->ring.write(chunk.data(), size_t(count));
        } else {
            decoded = true;
        }
        if (!restarted) {
            restarted = true;
            stream->answered.store(answered, std::memory_order_release);
        }
        if (decoded) {
            stream->decodedFor.store(answered, std::memory_order_release);
        }
    }
    stream->workerDone.store(true, std::memory_order_release);
}
