// The offline sound layer: plays nothing. Opening checks the file at once with the same decoder
// as the live layer, so a missing or broken file fails in the same way and with the same code;
// playing takes a channel for as long as the sound lasts on the show clock (a virtual clock under
// the capture tool) and records which file started when. It needs no FSOUND_Init: without one it
// mixes at 44100 Hz on four channels. A play position moves the stream's place on the clock, so a
// channel is busy until the rest of the sound from that position has played.
#include "platform/ShowClock.h"
#include "platform/SoundFile.h"
#include "platform/SoundLayer.h"
#include "platform/SoundLayerCommon.h"

#include <memory>
#include <string>
#include <vector>

struct FSOUND_STREAM {
    std::string fileName;
    int openState = SoundOpenFailed;
    long frames = 0; // at the mixing rate
    bool played = false;
    uint32_t positionMs = 0; // where in the sound it starts (FSOUND_Stream_SetTime before play)
    // Show clock at which the sound's start is (or would have been) played: the clock at
    // Stream_Play less the position, modulo 2^32.
    uint32_t startMs = 0;
    uint32_t lengthMs = 0; // rounded up, so a channel is never handed back early
};

namespace {
constexpr int DefaultChannels = 4;

int mixRate = SoundMixRate;
std::vector<std::unique_ptr<FSOUND_STREAM>> streams;
std::vector<FSOUND_STREAM*> channels(DefaultChannels, nullptr);

bool channelFree(int channel, uint32_t now) {
    const FSOUND_STREAM* owner = channels[size_t(channel)];
    // Unsigned difference: correct across a wrap of the clock.
    return owner == nullptr || now - owner->startMs >= owner->lengthMs;
}

// Decodes the whole file once to learn its length; 0 or the error code.
int measure(FSOUND_STREAM& stream) {
    int error = 0;
    std::unique_ptr<SoundFile> file = SoundFile::open(stream.fileName, error, mixRate);
    if (!file) {
        return error;
    }
    std::vector<float> chunk(4096 * SoundMixChannels);
    bool first = true;
    for (;;) {
        long n = file->read(chunk.data(), 4096);
        if (n < 0 && first) {
            return file->error();
        }
        // A read error later on ends the sound there, as it does when playing live.
        if (n <= 0) {
            break;
        }
        stream.frames += n;
        first = false;
    }
    stream.lengthMs = uint32_t((stream.frames * 1000 + mixRate - 1) / mixRate);
    return 0;
}
} // namespace

signed char FSOUND_Init(int rate, int maxSoftwareChannels, unsigned int flags) {
    if (soundLayerSettings().initialised) {
        setLastSoundError(SoundErrAlreadyInitialised);
        return 0;
    }
    if (rate <= 0 || maxSoftwareChannels <= 0) {
        setLastSoundError(SoundErrInvalidParam);
        return 0;
    }
    mixRate = rate;
    channels.assign(size_t(maxSoftwareChannels), nullptr);
    markSoundLayerInitialised(rate, maxSoftwareChannels);
    return 1;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* name, unsigned int mode, int offset, int length) {
    if (!name) {
        setLastSoundError(SoundErrInvalidParam);
        return nullptr;
    }
    auto stream = std::make_unique<FSOUND_STREAM>();
    stream->fileName = name;
    int error = measure(*stream);
    if (error != 0) {
        setLastSoundError(error);
        if (!(mode & FSOUND_NONBLOCKING)) {
            return nullptr;
        }
    }
    stream->openState = error == 0 ? SoundReady : SoundOpenFailed;
    streams.push_back(std::move(stream));
    return streams.back().get();
}

int FSOUND_Stream_GetOpenState(FSOUND_STREAM* stream) {
    return stream ? stream->openState : SoundOpenFailed;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
    if (!stream) {
        setLastSoundError(SoundErrInvalidParam);
        return -1;
    }
    if (stream->openState != SoundReady || stream->played) {
        setLastSoundError(SoundErrPlay);
        return -1;
    }
    uint32_t now = readShowClock();
    const int chosen =
        takeChannel(channel, int(channels.size()), [now](int c) { return channelFree(c, now); });
    if (chosen < 0) {
        return -1;
    }
    channels[size_t(chosen)] = stream;
    stream->played = true;
    stream->startMs = now - stream->positionMs;
    recordStartedStream(stream->fileName.c_str(), now, chosen, stream->positionMs);
    return chosen;
}

signed char FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int ms) {
    if (!stream || ms < 0) {
        setLastSoundError(SoundErrInvalidParam);
        return 0;
    }
    if (stream->openState != SoundReady) {
        setLastSoundError(SoundErrPlay);
        return 0;
    }
    if (!stream->played) {
        stream->positionMs = uint32_t(ms);
        return 1;
    }
    const uint32_t now = readShowClock();
    if (now - stream->startMs >= stream->lengthMs) {
        // Played to its end: its channel is free for another stream already.
        setLastSoundError(SoundErrPlay);
        return 0;
    }
    stream->startMs = now - uint32_t(ms);
    return 1;
}

signed char soundStreamSetRunningTime(FSOUND_STREAM* stream, int ms) {
    return FSOUND_Stream_SetTime(stream, ms);
}

int64_t soundStreamPlayingMs(FSOUND_STREAM* stream) {
    if (!stream || !stream->played) {
        return -1;
    }
    const uint32_t place = readShowClock() - stream->startMs;
    return place < stream->lengthMs ? int64_t(place) : -1;
}

void soundLayerShutdown() {
    streams.clear();
    channels.assign(DefaultChannels, nullptr);
    mixRate = SoundMixRate;
    resetSoundLayerCommon();
}
