// The live sound layer over SDL2 audio: the FSOUND calls and the probes of SoundMixerProbe.h.
// Each stream has a worker thread that decodes its file into a ring as it plays (SoundStream.h);
// the device callback only mixes from those rings (SoundMixer.h): it never reads a file, never
// decodes and never waits. A new play position (FSOUND_Stream_SetTime) is a request that the
// worker answers by seeking the file; the callback drops what the ring held before it and keeps
// the stream silent until the sound from the new place is there. Where a stream plays now comes
// from what the callback last mixed of it (SoundPlace.h).
#include "platform/SdlCommon.h"
#include "platform/ShowClock.h"
#include "platform/SoundFile.h"
#include "platform/SoundLayer.h"
#include "platform/SoundLayerCommon.h"
#include "platform/SoundMixer.h"
#include "platform/SoundMixerProbe.h"
#include "platform/SoundSource.h"
#include "platform/SoundStream.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// When a stream is at the default buffer length of the show's set-up.
constexpr int DefaultBufferMs = 200;
constexpr int MaxSoftwareChannels = 1024;

struct LiveLayer {
    SDL_AudioDeviceID device = 0;
    bool audioStarted = false;
    bool exitHandlerSet = false;
    int mixRate = SoundMixRate;
    size_t queueFrames = 0;
    SoundSourceOpener openSource = nullptr;
    SoundMixer mixer;
    std::vector<std::unique_ptr<FSOUND_STREAM>> streams;
    SoundWorkerStop stop;
};

LiveLayer layer;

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
    layer.mixer.start(mixRate, maxSoftwareChannels);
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
    wanted.callback = SoundMixer::callback;
    wanted.userdata = &layer.mixer;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, and the callback always
    // fills whole periods of this format.
    layer.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (layer.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        layer.audioStarted = false;
        layer.mixer.stop();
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
        stream->worker = std::thread(runSoundWorker, stream, layer.mixRate, layer.openSource,
                                     std::ref(layer.stop));
    } catch (const std::bad_alloc&) {
        if (!stream) {
            setLastSoundError(SoundErrMemory);
            return nullptr;
        }
        stream->fail(SoundErrMemory);
    } catch (const std::system_error&) {
        stream->fail(SoundErrMemory);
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
    const int c = takeChannel(channel, layer.mixer.channelCount(),
                              [stream](int slot) { return layer.mixer.take(slot, stream); });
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
    const SoundPlace::Mixed mixed = stream->place.read();
    const uint64_t control = stream->control.load(std::memory_order_acquire);
    if (mixed.playNs < 0 || mixed.request != uint32_t(control / FSOUND_STREAM::OneRequest)) {
        return -1;
    }
    return SoundPlace::frameAt(mixed, steadyNowNs(), layer.mixRate) * 1000 / layer.mixRate;
}

void soundLayerShutdown() {
    if (layer.device != 0) {
        // Returns once the callback has stopped for good.
        SDL_CloseAudioDevice(layer.device);
        layer.device = 0;
    }
    layer.stop.raise();
    for (auto& stream : layer.streams) {
        if (stream->worker.joinable()) {
            stream->worker.join();
        }
    }
    layer.streams.clear();
    layer.mixer.stop();
    if (layer.audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        layer.audioStarted = false;
    }
    layer.stop.lower();
    layer.openSource = nullptr;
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
    return layer.mixer.framesMixed();
}

int64_t soundMixerUnderruns() {
    return layer.mixer.underruns();
}

SoundMixerCallbackTimes soundMixerCallbackTimes() {
    return layer.mixer.callbackTimes();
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

void soundMixerSetSourceOpener(SoundSourceOpener opener) {
    layer.openSource = opener;
}
