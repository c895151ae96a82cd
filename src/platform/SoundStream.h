#pragma once
// Private to the live sound layer: the record of one stream, shared through atomics by its worker
// thread, the device callback and the thread that drives the layer, and the worker itself. The
// worker opens the file, decodes it a chunk at a time and keeps the stream's ring of decoded
// frames topped up; it is the only one that touches the file. A new play position
// (FSOUND_Stream_SetTime) is a request that the worker answers by seeking the file.
#include "platform/SoundLayer.h"
#include "platform/SoundPlace.h"
#include "platform/SoundRing.h"
#include "platform/SoundSource.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// Frames a worker decodes at a time.
constexpr long DecodeChunkFrames = 1024;

// Tells the workers that the layer is shutting down, and wakes those that nap.
class SoundWorkerStop {
  public:
    bool raised() const { return raised_.load(); }
    // Sleeps a little, far shorter than a ring lasts, unless the stop is raised; false when it is.
    bool nap();
    void raise();
    // For a layer that starts again.
    void lower() { raised_.store(false); }

  private:
    std::mutex mutex_;
    std::condition_variable signal_;
    std::atomic<bool> raised_{false};
};

struct FSOUND_STREAM {
    FSOUND_STREAM(const char* name, size_t queueFrames) : fileName(name), ring(queueFrames) {}

    // Bit 0 of `control`: the stream has ended. The bits above count play position requests, the
    // opening itself being request 0. One atomic for both, so that a request and the end cannot
    // both win: a stream that has ended takes no request, and one with a request unanswered does
    // not end.
    static constexpr uint64_t Ended = 1;
    static constexpr uint64_t OneRequest = 2;

    // SoundOpenFailed with `error`, from the worker or the thread that opens the stream.
    void fail(int code);

    const std::string fileName;
    // Failed states carry `error`, which is written before the state.
    std::atomic<int> openState{SoundOpening};
    int error = 0;
    SoundRing ring;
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
    // The callback's own: the request whose place it has caught up with, and the frames it has
    // still to drop to get there.
    uint32_t caughtUpFor = 0;
    int64_t catchUpFrames = 0;
    // What the callback mixed of it, for the play position.
    SoundPlace place;
    bool played = false; // on the thread that drives the layer
    std::thread worker;
};

// The worker of `stream`, decoding at `rate` Hz from the source that `open` gives (the file
// decoded as it plays when null). The stream is ready once the first chunk is decoded; the worker
// then stays until the stream has ended or `stop` is raised, to answer a new play position. A
// read error after the first chunk ends the sound there.
void runSoundWorker(FSOUND_STREAM* stream, int rate, SoundSourceOpener open, SoundWorkerStop& stop);
