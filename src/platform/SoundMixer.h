#pragma once
// Private to the live sound layer: the mixer that the device callback runs. It mixes the playing
// streams from their rings of decoded frames, with atomics as its only contact with the workers
// and the thread that drives the layer: it never reads a file, never decodes and never waits.
#include "platform/SoundFile.h"
#include "platform/SoundMixerProbe.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Frames per device period: 23 ms at 44.1 kHz. A power of two, which SDL's dummy driver needs,
// and small, so that a cue is heard within about two periods of the frame that starts it.
constexpr int DevicePeriodFrames = 1024;

class SoundMixer {
  public:
    // Ready to mix at most `channels` streams at `rate` Hz, every channel free. Before the device
    // starts.
    void start(int rate, int channels);
    // Forgets the channels and the figures, once the device has stopped for good.
    void stop();

    int channelCount() const { return channelCount_; }
    // On the thread that drives the layer: puts `stream` into channel `channel` if it is free.
    // Owned by the callback otherwise: it frees a channel when the stream there has ended.
    bool take(int channel, FSOUND_STREAM* stream);

    // The device callback, with the mixer as its user data.
    static void SDLCALL callback(void* mixer, Uint8* out, int length);

    int64_t framesMixed() const { return framesMixed_.load(std::memory_order_acquire); }
    int64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    SoundMixerCallbackTimes callbackTimes() const;

  private:
    void mixOutput(int16_t* output, long frames);
    bool catchUp(FSOUND_STREAM& stream, uint32_t request, int64_t nowNs);
    void noteCallbackTime(int64_t elapsedNs);

    int rate_ = SoundMixRate;
    int channelCount_ = 0;
    std::unique_ptr<std::atomic<FSOUND_STREAM*>[]> channels_;
    std::vector<float> mix_;

    std::atomic<int64_t> framesMixed_{0};
    // The callback's own: calls that follow one another at once (a driver that fills a buffer of
    // several periods calls it so) are one burst, whose frames the device plays in a row from
    // when the first call started.
    uint64_t bursts_ = 0;
    int64_t burstStartNs_ = 0;
    int64_t burstStartFrame_ = 0; // framesMixed_ when it started
    int64_t lastCallEndNs_ = 0;
    std::atomic<int64_t> underruns_{0};
    std::atomic<int64_t> callbackCalls_{0};
    std::atomic<int64_t> callbackWorstNs_{0};
    std::atomic<int64_t> callbackTotalNs_{0};
};
