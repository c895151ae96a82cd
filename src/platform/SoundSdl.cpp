// The live sound layer over SDL2 audio. Each stream has a worker thread that opens the file,
// decodes it a chunk at a time and keeps a ring of decoded frames topped up; the device callback
// only mixes from those rings, with atomics as its only contact with the workers: it never reads
// a file, never decodes and never waits. A new play position (FSOUND_Stream_SetTime) is a request
// that the worker answers by seeking the file; the callback drops what the ring held before it and
// keeps the stream silent until the sound from the new place is there.
#include "platform/ShowClock.h"
#include "platform/SoundFile.h"
#include "platform/SoundLayer.h"
#include "platform/SoundLayerCommon.h"
#include "platform/SoundMixerProbe.h"
#include "platform/SdlCommon.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Frames per device period: 23 ms at 44.1 kHz. A power of two, which SDL's dummy driver needs,
// and small, so that a cue is heard within about two periods of the frame that starts it.
constexpr int DevicePeriodFrames = 1024;
// Frames a worker decodes at a time.
constexpr long DecodeChunkFrames = 1024;
// When a stream is at the default buffer length of the show's set-up.
constexpr int DefaultBufferMs = 200;
constexpr int MaxSoftwareChannels = 1024;
// How long a worker with a full ring sleeps before it looks again: far shorter than the ring.
constexpr auto WorkerNap = std::chrono::milliseconds(5);

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Decoded stereo frames from one producer (the stream's worker) to one consumer (the device
// callback). The positions only grow; each side writes only its own.
class FrameRing {
  public:
    explicit FrameRing(size_t frames) : capacity_(frames), samples_(new float[frames * 2]) {}

    // Producer side.
    size_t writable() const {
        return capacity_ - size_t(written_.load(std::memory_order_relaxed) -
                                  read_.load(std::memory_order_acquire));
    }
    // `frames` must not exceed writable().
    void write(const float* source, size_t frames) {
        uint64_t position = written_.load(std::memory_order_relaxed);
        size_t at = size_t(position % capacity_);
        size_t first = std::min(frames, capacity_ - at);
        std::memcpy(&samples_[at * 2], source, first * 2 * sizeof(float));
        std::memcpy(&samples_[0], source + first * 2, (frames - first) * 2 * sizeof(float));
        written_.store(position + frames, std::memory_order_release);
    }

    // Producer side: the position after the last frame written.
    uint64_t writtenPosition() const { return written_.load(std::memory_order_relaxed); }

    // Consumer side: the position of the next frame to mix.
    uint64_t readPosition() const { return read_.load(std::memory_order_relaxed); }
    // Consumer side: drops every frame before `position` that has not been mixed yet.
    void skipTo(uint64_t position) {
        if (read_.load(std::memory_order_relaxed) < position) {
            read_.store(position, std::memory_order_release);
        }
    }
    size_t readable() const {
        return size_t(written_.load(std::memory_order_acquire) -
                      read_.load(std::memory_order_relaxed));
    }
    // Adds up to `frames` frames onto `mix`; returns how many there were.
    size_t mixInto(float* mix, size_t frames) {
        uint64_t position = read_.load(std::memory_order_relaxed);
        size_t count =
            std::min(frames, size_t(written_.load(std::memory_order_acquire) - position));
        size_t at = size_t(position % capacity_);
        size_t first = std::min(count, capacity_ - at);
        addSamples(mix, &samples_[at * 2], first * 2);
        addSamples(mix + first * 2, &samples_[0], (count - first) * 2);
        read_.store(position + count, std::memory_order_release);
        return count;
    }

    // Frees the samples once neither side will touch the ring again.
    void release() { samples_.reset(); }

  private:
    static void addSamples(float* mix, const float* from, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            mix[i] += from[i];
        }
    }

    const size_t capacity_;
    std::unique_ptr<float[]> samples_;
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> read_{0};
};

} // namespace

struct FSOUND_STREAM {
    FSOUND_STREAM(const char* name, size_t queueFrames) : fileName(name), ring(queueFrames) {}

    // Bit 0 of `control`: the stream has ended. The bits above count play position requests, the
    // opening itself being request 0. One atomic for both, so that a request and the end cannot
    // both win: a stream that has ended takes no request, and one with a request unanswered does
    // not end.
    static constexpr uint64_t Ended = 1;
    static constexpr uint64_t OneRequest = 2;

    const std::string fileName;
    // Failed states carry `error`, which is written before the state.
    std::atomic<int> openState{SoundOpening};
    int error = 0;
    FrameRing ring;
    std::atomic<uint64_t> control{0};
    // Milliseconds from the start of the sound of the latest request; written before the request
    // is counted. With `requestedNs` above 0 (soundStreamSetRunningTime), the place is the one due
    // at that steady time, and the sound starts as far past it as time has run on since.
    std::atomic<uint32_t> requestedMs{0};
    std::atomic<int64_t> requestedNs{0};
    // The worker's answer to request n: it drops the ring's frames before `restartAt`, writes the
    // first frames from the new place, then sets `answered` to n.
    std::atomic<uint64_t> restartAt{0};
    // The frame of the sound, at the mixing rate, that the ring holds at restartAt.
    std::atomic<int64_t> restartFrame{0};
    std::atomic<uint32_t> answered{0};
    // The latest request whose sound the worker has written to its end, stored after its last
    // write; -1 until there is one.
    std::atomic<int64_t> decodedFor{-1};
    // Set by the callback when it has mixed the last frame and freed the channel.
    std::atomic<bool> ended{false};
    std::atomic<bool> workerDone{false};
    std::atomic<int64_t> firstFrame{-1};
    std::atomic<int64_t> firstMixNs{-1};
    // The callback's own: the request whose place it has caught up with, the frames it has still
    // to drop to get there, and what it mixed of the stream in the current burst of calls.
    uint32_t caughtUpFor = 0;
    int64_t catchUpFrames = 0;
    uint64_t burstMixed = 0; // the burst, counted from 1; 0: none yet
    uint32_t burstRequest = 0;
    int64_t burstFrom = 0;
    int64_t burstCount = 0;
    int64_t burstNs = 0; // when the device plays its first frame of the burst
    // What the callback's last burst mixed of it, for the play position: from frame `mixFrom` of
    // the sound, `mixCount` frames, in answer to request `mixRequest`, the first of them played
    // at steady time `mixNs` (-1: never). Written by the callback only, odd `mixSeq` while it
    // writes; a reader that sees `mixSeq` change reads again.
    std::atomic<uint32_t> mixSeq{0};
    std::atomic<uint32_t> mixRequest{0};
    std::atomic<int64_t> mixFrom{0};
    std::atomic<int64_t> mixCount{0};
    std::atomic<int64_t> mixNs{-1};
    bool played = false; // on the thread that drives the layer
    std::thread worker;
};

namespace {

struct LiveLayer {
    SDL_AudioDeviceID device = 0;
    bool audioStarted = false;
    bool exitHandlerSet = false;
    int mixRate = SoundMixRate;
    int channelCount = 0;
    size_t queueFrames = 0;
    bool predecode = false;

    // Owned by the callback while the device runs, except that Stream_Play puts a stream into a
    // free (null) slot; the callback empties a slot when its stream has ended.
    std::unique_ptr<std::atomic<FSOUND_STREAM*>[]> channels;
    std::vector<float> mix;
    std::vector<std::unique_ptr<FSOUND_STREAM>> streams;

    std::mutex stopMutex;
    std::condition_variable stopSignal;
    std::atomic<bool> stopping{false};

    std::atomic<int64_t> framesMixed{0};
    // The callback's own: calls that follow one another at once (a driver that fills a buffer of
    // several periods calls it so) are one burst, whose frames the device plays in a row from
    // when the first call started.
    uint64_t bursts = 0;
    int64_t burstStartNs = 0;
    int64_t burstStartFrame = 0; // framesMixed when it started
    int64_t lastCallEndNs = 0;
    std::atomic<int64_t> underruns{0};
    std::atomic<int64_t> callbackCalls{0};
    std::atomic<int64_t> callbackWorstNs{0};
    std::atomic<int64_t> callbackTotalNs{0};
};

LiveLayer layer;

// Sleeps a little unless the layer is stopping; false when it is.
bool nap() {
    std::unique_lock<std::mutex> lock(layer.stopMutex);
    layer.stopSignal.wait_for(lock, WorkerNap, [] { return layer.stopping.load(); });
    return !layer.stopping.load();
}

// Where a worker takes its frames from: the file as it goes, or, for the pre-decoding
// comparison, the whole file decoded before the stream is ready.
class FrameSource {
  public:
    // 0, or the error code.
    int open(const std::string& path, int rate, bool predecode) {
        if (predecode) {
            whole_ = decodeSoundFile(path, rate);
            predecoded_ = true;
            // Like the streaming path: a file that fails before its first frame fails to open.
            return whole_.frames() == 0 ? whole_.error : 0;
        }
        int error = 0;
        file_ = SoundFile::open(path, error, rate);
        return error;
    }
    // Frames written, 0 at the end, -1 on a read error (error() says which).
    long read(float* out, long frames) {
        if (!predecoded_) {
            return file_->read(out, frames);
        }
        long count = std::min(frames, whole_.frames() - position_);
        std::copy_n(&whole_.samples[size_t(position_) * 2], size_t(count) * 2, out);
        position_ += count;
        return count;
    }
    int error() const { return predecoded_ ? whole_.error : file_->error(); }
    // Moves to mixing-rate frame `frame`; past the end nothing more is read.
    void seek(long frame) {
        if (!predecoded_) {
            file_->seek(frame);
            return;
        }
        position_ = std::min(frame, whole_.frames());
    }

  private:
    bool predecoded_ = false;
    std::unique_ptr<SoundFile> file_;
    DecodedSound whole_;
    long position_ = 0;
};

void failStream(FSOUND_STREAM& stream, int error) {
    stream.error = error;
    setLastSoundError(error);
    stream.openState.store(SoundOpenFailed, std::memory_order_release);
}

void runWorker(FSOUND_STREAM* stream, int rate, bool predecode) {
    FrameSource source;
    int error = source.open(stream->fileName, rate, predecode);
    if (error != 0) {
        failStream(*stream, error);
        stream->workerDone.store(true, std::memory_order_release);
        return;
    }
    std::vector<float> chunk(size_t(DecodeChunkFrames) * SoundMixChannels);
    long count = source.read(chunk.data(), DecodeChunkFrames);
    if (count < 0) {
        failStream(*stream, source.error());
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
    // Until the stream has ended the worker stays, to answer a new play position. A read error
    // after the first buffer ends the sound there.
    while (!layer.stopping.load()) {
        const uint64_t control = stream->control.load(std::memory_order_acquire);
        if (control & FSOUND_STREAM::Ended) {
            break;
        }
        const uint32_t request = uint32_t(control / FSOUND_STREAM::OneRequest);
        if (request != answered) {
            const uint32_t ms = stream->requestedMs.load(std::memory_order_acquire);
            const long frame = long(int64_t(ms) * rate / 1000);
            source.seek(frame);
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
            nap();
            continue;
        }
        count = source.read(chunk.data(), DecodeChunkFrames);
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

void noteCallbackTime(int64_t elapsedNs) {
    layer.callbackCalls.fetch_add(1, std::memory_order_relaxed);
    layer.callbackTotalNs.fetch_add(elapsedNs, std::memory_order_relaxed);
    int64_t worst = layer.callbackWorstNs.load(std::memory_order_relaxed);
    while (elapsedNs > worst && !layer.callbackWorstNs.compare_exchange_weak(
                                    worst, elapsedNs, std::memory_order_relaxed)) {
    }
}

// On the callback: `count` frames of `stream` mixed into this call's output, the first of them
// frame `from` of its sound, played at steady time `playNs` (see FSOUND_STREAM::burstMixed).
void noteMixed(FSOUND_STREAM& stream, uint32_t request, int64_t from, int64_t count,
               int64_t playNs) {
    if (stream.burstMixed != layer.bursts || stream.burstRequest != request) {
        stream.burstMixed = layer.bursts;
        stream.burstRequest = request;
        stream.burstFrom = from;
        stream.burstCount = 0;
        stream.burstNs = playNs;
    }
    stream.burstCount += count;
}

// On the callback, once its output is mixed: publishes what the burst so far mixed of `stream`
// (see FSOUND_STREAM::mixSeq).
void publishPlace(FSOUND_STREAM& stream) {
    if (stream.burstMixed != layer.bursts) {
        return;
    }
    const uint32_t seq = stream.mixSeq.load(std::memory_order_relaxed);
    stream.mixSeq.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    stream.mixRequest.store(stream.burstRequest, std::memory_order_relaxed);
    stream.mixFrom.store(stream.burstFrom, std::memory_order_relaxed);
    stream.mixCount.store(stream.burstCount, std::memory_order_relaxed);
    stream.mixNs.store(stream.burstNs, std::memory_order_relaxed);
    stream.mixSeq.store(seq + 2, std::memory_order_release);
}

// On the callback, before mixing a stream's sound for `request`: drops what time has run past
// since a running place was asked for. False while it has not caught up and the ring has no more
// to drop yet.
bool catchUp(FSOUND_STREAM& stream, uint32_t request, int64_t nowNs) {
    if (stream.caughtUpFor != request) {
        stream.caughtUpFor = request;
        const int64_t askedNs = stream.requestedNs.load(std::memory_order_acquire);
        stream.catchUpFrames =
            askedNs > 0 ? std::max<int64_t>(0, (nowNs - askedNs) * layer.mixRate / 1000000000) : 0;
    }
    if (stream.catchUpFrames == 0) {
        return true;
    }
    const int64_t drop = std::min<int64_t>(stream.catchUpFrames, int64_t(stream.ring.readable()));
    stream.ring.skipTo(stream.ring.readPosition() + uint64_t(drop));
    stream.catchUpFrames -= drop;
    return stream.catchUpFrames == 0;
}

int16_t toSample(float value) {
    float scaled = value * 32768.0f;
    if (std::isnan(scaled)) {
        return 0;
    }
    // Saturate: a sum beyond full scale holds at the limit instead of wrapping round.
    scaled = std::min(std::max(scaled, -32768.0f), 32767.0f);
    return int16_t(std::lrint(scaled));
}

void SDLCALL mixCallback(void*, Uint8* out, int length) {
    int64_t startNs = steadyNowNs();
    int16_t* output = reinterpret_cast<int16_t*>(out);
    long remaining = length / long(SoundMixChannels * sizeof(int16_t));
    int64_t position = layer.framesMixed.load(std::memory_order_relaxed);
    float* mix = layer.mix.data();
    // A call that starts within a quarter of its own length of the last one's end continues its
    // burst.
    const int64_t callNs = int64_t(remaining) * 1000000000 / layer.mixRate;
    if (layer.bursts == 0 || startNs - layer.lastCallEndNs > callNs / 4) {
        ++layer.bursts;
        layer.burstStartNs = startNs;
        layer.burstStartFrame = position;
    }
    while (remaining > 0) {
        size_t block = size_t(std::min<long>(remaining, DevicePeriodFrames));
        std::fill_n(mix, block * SoundMixChannels, 0.0f);
        // When the device plays this block's first frame.
        const int64_t playNs =
            layer.burstStartNs + (position - layer.burstStartFrame) * 1000000000 / layer.mixRate;
        for (int c = 0; c < layer.channelCount; ++c) {
            std::atomic<FSOUND_STREAM*>& slot = layer.channels[c];
            FSOUND_STREAM* stream = slot.load(std::memory_order_acquire);
            if (!stream) {
                continue;
            }
            uint64_t control = stream->control.load(std::memory_order_acquire);
            const uint32_t request = uint32_t(control / FSOUND_STREAM::OneRequest);
            // The answer first: the restart position read after it is the one for that answer.
            const bool answered = stream->answered.load(std::memory_order_acquire) == request;
            stream->ring.skipTo(stream->restartAt.load(std::memory_order_acquire));
            if (!answered) {
                // Silent while the worker prepares the sound from its new place.
                continue;
            }
            if (!catchUp(*stream, request, playNs) &&
                stream->decodedFor.load(std::memory_order_acquire) != int64_t(request)) {
                // Silent until the worker has decoded up to where the clock has run.
                continue;
            }
            const uint64_t from = stream->ring.readPosition();
            size_t mixed = stream->ring.mixInto(mix, block);
            noteMixed(*stream, request,
                      stream->restartFrame.load(std::memory_order_relaxed) +
                          int64_t(from - stream->restartAt.load(std::memory_order_relaxed)),
                      int64_t(mixed), playNs);
            if (mixed > 0 && stream->firstFrame.load(std::memory_order_relaxed) < 0) {
                stream->firstMixNs.store(startNs, std::memory_order_relaxed);
                stream->firstFrame.store(position, std::memory_order_release);
            }
            if (mixed == block) {
                continue;
            }
            // decodedFor is set after the worker's last write, so once it names the current request
            // an empty ring means the whole sound has been mixed. The end is taken only if no new
            // request came meanwhile.
            if (stream->decodedFor.load(std::memory_order_acquire) == int64_t(request) &&
                stream->ring.readable() == 0) {
                if (stream->control.compare_exchange_strong(control, control | FSOUND_STREAM::Ended,
                                                            std::memory_order_acq_rel)) {
                    FSOUND_STREAM* expected = stream;
                    slot.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
                    stream->ended.store(true, std::memory_order_release);
                }
            } else {
                layer.underruns.fetch_add(1, std::memory_order_relaxed);
            }
        }
        for (size_t i = 0; i < block * SoundMixChannels; ++i) {
            output[i] = toSample(mix[i]);
        }
        output += block * SoundMixChannels;
        remaining -= long(block);
        position += int64_t(block);
    }
    for (int c = 0; c < layer.channelCount; ++c) {
        if (FSOUND_STREAM* stream = layer.channels[c].load(std::memory_order_acquire)) {
            publishPlace(*stream);
        }
    }
    layer.framesMixed.store(position, std::memory_order_release);
    layer.lastCallEndNs = steadyNowNs();
    noteCallbackTime(layer.lastCallEndNs - startNs);
}

void shutdownAtExit() {
    soundLayerShutdown();
}

// Joins the workers of streams that have ended and frees their rings: a host that starts sounds
// again and again (a preview that seeks) keeps only the small records, which its handles still
// name. On the thread that drives the layer.
void reapEndedStreams() {
    for (auto& stream : layer.streams) {
        if (stream->ended.load(std::memory_order_acquire) &&
            stream->workerDone.load(std::memory_order_acquire) && stream->worker.joinable()) {
            stream->worker.join();
            stream->ring.release();
        }
    }
}

} // namespace

signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int flags) {
    if (soundLayerSettings().initialised) {
        setLastSoundError(SoundErrAlreadyInitialised);
        return 0;
    }
    if (mixRate <= 0 || maxSoftwareChannels <= 0 || maxSoftwareChannels > MaxSoftwareChannels) {
        setLastSoundError(SoundErrInvalidParam);
        return 0;
    }
    // Audio brings up SDL's events too, and the show starts its sound before its window.
    if (startSdl(SDL_INIT_AUDIO) != 0) {
        setLastSoundError(SoundErrInit);
        return 0;
    }
    layer.audioStarted = true;
    layer.mixRate = mixRate;
    layer.channelCount = maxSoftwareChannels;
    layer.channels = std::make_unique<std::atomic<FSOUND_STREAM*>[]>(size_t(maxSoftwareChannels));
    for (int c = 0; c < maxSoftwareChannels; ++c) {
        layer.channels[c].store(nullptr);
    }
    layer.mix.assign(size_t(DevicePeriodFrames) * SoundMixChannels, 0.0f);
    // The buffer length bounds the sound queued ahead of the listener: the device's period
    // plus what each stream has decoded ahead of it.
    int bufferMs = soundLayerSettings().bufferLengthMs;
    long bufferFrames = long(bufferMs > 0 ? bufferMs : DefaultBufferMs) * mixRate / 1000;
    layer.queueFrames = size_t(std::max(bufferFrames - DevicePeriodFrames, 2 * DecodeChunkFrames));

    SDL_AudioSpec wanted{};
    wanted.freq = mixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = SoundMixChannels;
    wanted.samples = DevicePeriodFrames;
    wanted.callback = mixCallback;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, and the callback always
    // fills whole periods of this format.
    layer.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (layer.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        layer.audioStarted = false;
        layer.channels.reset();
        setLastSoundError(SoundErrInit);
        return 0;
    }
    markSoundLayerInitialised(mixRate, maxSoftwareChannels);
    if (!layer.exitHandlerSet) {
        // Workers and the device callback must stop before the statics they use go away.
        std::atexit(shutdownAtExit);
        layer.exitHandlerSet = true;
    }
    SDL_PauseAudioDevice(layer.device, 0);
    return 1;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* name, unsigned int mode, int offset, int length) {
    if (!soundLayerSettings().initialised) {
        setLastSoundError(SoundErrNotInitialised);
        return nullptr;
    }
    if (!name) {
        setLastSoundError(SoundErrInvalidParam);
        return nullptr;
    }
    reapEndedStreams();
    FSOUND_STREAM* stream = nullptr;
    try {
        layer.streams.reserve(layer.streams.size() + 1);
        layer.streams.push_back(std::make_unique<FSOUND_STREAM>(name, layer.queueFrames));
        stream = layer.streams.back().get();
        stream->worker = std::thread(runWorker, stream, layer.mixRate, layer.predecode);
    } catch (const std::bad_alloc&) {
        if (!stream) {
            setLastSoundError(SoundErrMemory);
            return nullptr;
        }
        failStream(*stream, SoundErrMemory);
    } catch (const std::system_error&) {
        failStream(*stream, SoundErrMemory);
    }
    if (!(mode & FSOUND_NONBLOCKING)) {
        while (stream->openState.load(std::memory_order_acquire) == SoundOpening) {
            std::this_thread::yield();
        }
        if (stream->openState.load(std::memory_order_acquire) != SoundReady) {
            setLastSoundError(stream->error);
            return nullptr;
        }
    }
    return stream;
}

int FSOUND_Stream_GetOpenState(FSOUND_STREAM* stream) {
    if (!stream) {
        return SoundOpenFailed;
    }
    int state = stream->openState.load(std::memory_order_acquire);
    if (state == SoundOpenFailed) {
        // The code that goes with this stream, whatever another stream failed with since.
        setLastSoundError(stream->error);
    }
    return state;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
    if (!soundLayerSettings().initialised) {
        setLastSoundError(SoundErrNotInitialised);
        return -1;
    }
    if (!stream) {
        setLastSoundError(SoundErrInvalidParam);
        return -1;
    }
    if (stream->openState.load(std::memory_order_acquire) != SoundReady || stream->played) {
        setLastSoundError(SoundErrPlay);
        return -1;
    }
    // The callback empties a slot when its stream ends, so a slot is taken only if still empty.
    const int c = takeChannel(channel, layer.channelCount, [stream](int slot) {
        FSOUND_STREAM* expected = nullptr;
        return layer.channels[slot].compare_exchange_strong(expected, stream,
                                                            std::memory_order_acq_rel);
    });
    if (c < 0) {
        return -1;
    }
    stream->played = true;
    const bool placed = stream->control.load(std::memory_order_acquire) != 0;
    recordStartedStream(stream->fileName.c_str(), readShowClock(), c,
                        placed ? stream->requestedMs.load() : 0);
    return c;
}

namespace {

// A new place for `stream`: `ms` itself, or with `askedNs` above 0 the place due at that steady
// time on a clock that runs on.
signed char placeStream(FSOUND_STREAM* stream, int ms, int64_t askedNs) {
    if (!stream || ms < 0) {
        setLastSoundError(SoundErrInvalidParam);
        return 0;
    }
    if (stream->openState.load(std::memory_order_acquire) != SoundReady) {
        setLastSoundError(SoundErrPlay);
        return 0;
    }
    stream->requestedMs.store(uint32_t(ms), std::memory_order_release);
    stream->requestedNs.store(askedNs, std::memory_order_release);
    uint64_t control = stream->control.load(std::memory_order_acquire);
    do {
        if (control & FSOUND_STREAM::Ended) {
            setLastSoundError(SoundErrPlay);
            return 0;
        }
    } while (!stream->control.compare_exchange_weak(control, control + FSOUND_STREAM::OneRequest,
                                                    std::memory_order_acq_rel));
    return 1;
}

} // namespace

signed char FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int ms) {
    return placeStream(stream, ms, 0);
}

signed char soundStreamSetRunningTime(FSOUND_STREAM* stream, int ms) {
    return placeStream(stream, ms, steadyNowNs());
}

int64_t soundStreamPlayingMs(FSOUND_STREAM* stream) {
    if (!stream || stream->ended.load(std::memory_order_acquire)) {
        return -1;
    }
    uint32_t request = 0;
    int64_t from = 0, count = 0, ns = -1;
    for (;;) {
        const uint32_t seq = stream->mixSeq.load(std::memory_order_acquire);
        if (seq & 1) {
            std::this_thread::yield();
            continue;
        }
        request = stream->mixRequest.load(std::memory_order_relaxed);
        from = stream->mixFrom.load(std::memory_order_relaxed);
        count = stream->mixCount.load(std::memory_order_relaxed);
        ns = stream->mixNs.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (stream->mixSeq.load(std::memory_order_relaxed) == seq) {
            break;
        }
    }
    const uint64_t control = stream->control.load(std::memory_order_acquire);
    if (ns < 0 || request != uint32_t(control / FSOUND_STREAM::OneRequest)) {
        return -1;
    }
    // The burst's frames go out one after another from when it started; no further than what it
    // held.
    const int64_t since = (steadyNowNs() - ns) * layer.mixRate / 1000000000;
    const int64_t frame = from + std::min(std::max<int64_t>(since, 0), count);
    return frame * 1000 / layer.mixRate;
}

void soundLayerShutdown() {
    if (layer.device != 0) {
        // Returns once the callback has stopped for good.
        SDL_CloseAudioDevice(layer.device);
        layer.device = 0;
    }
    {
        std::lock_guard<std::mutex> lock(layer.stopMutex);
        layer.stopping.store(true);
    }
    layer.stopSignal.notify_all();
    for (auto& stream : layer.streams) {
        if (stream->worker.joinable()) {
            stream->worker.join();
        }
    }
    layer.streams.clear();
    layer.channels.reset();
    layer.channelCount = 0;
    if (layer.audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        layer.audioStarted = false;
    }
    layer.stopping.store(false);
    layer.predecode = false;
    layer.framesMixed.store(0);
    layer.underruns.store(0);
    layer.callbackCalls.store(0);
    layer.callbackWorstNs.store(0);
    layer.callbackTotalNs.store(0);
    resetSoundLayerCommon();
}

int64_t soundMixerStreamFirstFrame(FSOUND_STREAM* stream) {
    return stream ? stream->firstFrame.load(std::memory_order_acquire) : -1;
}

int64_t soundMixerStreamFirstMixNs(FSOUND_STREAM* stream) {
    return stream ? stream->firstMixNs.load(std::memory_order_relaxed) : -1;
}

bool soundMixerStreamEnded(FSOUND_STREAM* stream) {
    return stream && stream->ended.load(std::memory_order_acquire);
}

int64_t soundMixerFramesMixed() {
    return layer.framesMixed.load(std::memory_order_acquire);
}

int64_t soundMixerUnderruns() {
    return layer.underruns.load(std::memory_order_relaxed);
}

SoundMixerCallbackTimes soundMixerCallbackTimes() {
    SoundMixerCallbackTimes times;
    times.calls = layer.callbackCalls.load(std::memory_order_relaxed);
    times.worstNs = layer.callbackWorstNs.load(std::memory_order_relaxed);
    times.totalNs = layer.callbackTotalNs.load(std::memory_order_relaxed);
    return times;
}

int soundMixerWorkerThreads() {
    int count = 0;
    for (const auto& stream : layer.streams) {
        count += stream->worker.joinable() ? 1 : 0;
    }
    return count;
}

int soundMixerPeriodFrames() {
    return DevicePeriodFrames;
}

int soundMixerQueueFrames() {
    return int(layer.queueFrames);
}

void soundMixerSetPredecode(bool predecode) {
    layer.predecode = predecode;
}
