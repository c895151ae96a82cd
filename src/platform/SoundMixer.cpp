#include "platform/SoundMixer.h"

#include "platform/SoundStream.h"

#include <algorithm>
#include <cmath>

namespace {

int16_t toSample(float value) {
    float scaled = value * 32768.0f;
    if (std::isnan(scaled)) {
        return 0;
    }
    // Saturate: a sum beyond full scale holds at the limit instead of wrapping round.
    scaled = std::min(std::max(scaled, -32768.0f), 32767.0f);
    return int16_t(std::lrint(scaled));
}

} // namespace

void SoundMixer::start(int rate, int channels) {
    rate_ = rate;
    channelCount_ = channels;
    channels_ = std::make_unique<std::atomic<FSOUND_STREAM*>[]>(size_t(channels));
    for (int c = 0; c < channels; ++c) {
        channels_[c].store(nullptr);
    }
    mix_.assign(size_t(DevicePeriodFrames) * SoundMixChannels, 0.0f);
}

void SoundMixer::stop() {
    channels_.reset();
    channelCount_ = 0;
    framesMixed_.store(0);
    bursts_ = 0;
    underruns_.store(0);
    callbackCalls_.store(0);
    callbackWorstNs_.store(0);
    callbackTotalNs_.store(0);
}

bool SoundMixer::take(int channel, FSOUND_STREAM* stream) {
    FSOUND_STREAM* expected = nullptr;
    return channels_[channel].compare_exchange_strong(expected, stream, std::memory_order_acq_rel);
}

SoundMixerCallbackTimes SoundMixer::callbackTimes() const {
    SoundMixerCallbackTimes times;
    times.calls = callbackCalls_.load(std::memory_order_relaxed);
    times.worstNs = callbackWorstNs_.load(std::memory_order_relaxed);
    times.totalNs = callbackTotalNs_.load(std::memory_order_relaxed);
    return times;
}

void SoundMixer::noteCallbackTime(int64_t elapsedNs) {
    callbackCalls_.fetch_add(1, std::memory_order_relaxed);
    callbackTotalNs_.fetch_add(elapsedNs, std::memory_order_relaxed);
    int64_t worst = callbackWorstNs_.load(std::memory_order_relaxed);
    while (elapsedNs > worst &&
           !callbackWorstNs_.compare_exchange_weak(worst, elapsedNs, std::memory_order_relaxed)) {
    }
}

// Before mixing a stream's sound for `request`: drops what time has run past since a running
// place was asked for. False while it has not caught up and the ring has no more to drop yet.
bool SoundMixer::catchUp(FSOUND_STREAM& stream, uint32_t request, int64_t nowNs) {
    if (stream.caughtUpFor != request) {
        stream.caughtUpFor = request;
        const int64_t askedNs = stream.requestedNs.load(std::memory_order_acquire);
        stream.catchUpFrames =
            askedNs > 0 ? std::max<int64_t>(0, (nowNs - askedNs) * rate_ / 1000000000) : 0;
    }
    if (stream.catchUpFrames == 0) {
        return true;
    }
    const int64_t drop = std::min<int64_t>(stream.catchUpFrames, int64_t(stream.ring.readable()));
    stream.ring.skipTo(stream.ring.readPosition() + uint64_t(drop));
    stream.catchUpFrames -= drop;
    return stream.catchUpFrames == 0;
}

void SDLCALL SoundMixer::callback(void* mixer, Uint8* out, int length) {
    static_cast<SoundMixer*>(mixer)->mixOutput(reinterpret_cast<int16_t*>(out),
                                               length / long(SoundMixChannels * sizeof(int16_t)));
}

void SoundMixer::mixOutput(int16_t* output, long remaining) {
    int64_t startNs = steadyNowNs();
    int64_t position = framesMixed_.load(std::memory_order_relaxed);
    float* mix = mix_.data();
    // A call that starts within a quarter of its own length of the last one's end continues its
    // burst.
    const int64_t callNs = int64_t(remaining) * 1000000000 / rate_;
    if (bursts_ == 0 || startNs - lastCallEndNs_ > callNs / 4) {
        ++bursts_;
        burstStartNs_ = startNs;
        burstStartFrame_ = position;
    }
    while (remaining > 0) {
        size_t block = size_t(std::min<long>(remaining, DevicePeriodFrames));
        std::fill_n(mix, block * SoundMixChannels, 0.0f);
        // When the device plays this block's first frame.
        const int64_t playNs = burstStartNs_ + (position - burstStartFrame_) * 1000000000 / rate_;
        for (int c = 0; c < channelCount_; ++c) {
            std::atomic<FSOUND_STREAM*>& slot = channels_[c];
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
            stream->place.noteMixed(
                bursts_, request,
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
                underruns_.fetch_add(1, std::memory_order_relaxed);
            }
        }
        for (size_t i = 0; i < block * SoundMixChannels; ++i) {
            output[i] = toSample(mix[i]);
        }
        output += block * SoundMixChannels;
        remaining -= long(block);
        position += int64_t(block);
    }
    // Once the output is mixed: what each playing stream had of it, for its play position.
    for (int c = 0; c < channelCount_; ++c) {
        if (FSOUND_STREAM* stream = channels_[c].load(std::memory_order_acquire)) {
            stream->place.publish(bursts_);
        }
    }
    framesMixed_.store(position, std::memory_order_release);
    lastCallEndNs_ = steadyNowNs();
    noteCallbackTime(lastCallEndNs_ - startNs);
}
