// The sound layer over Web Audio. The browser decodes each file (whole, or a streamed MP3 as it
// arrives) and plays it from AudioBufferSourceNodes into the context's output; SoundWeb.js holds
// the JavaScript side. Opening never blocks: a stream is SoundOpening until its sound is decoded
// far enough to start. The channel
// bookkeeping, the error codes and the record of started streams are kept here, as the desktop
// layers keep them. Everything runs on the page's one thread.
#include "platform/SoundWeb.h"

#include "platform/ShowClock.h"
#include "platform/SoundFile.h"
#include "platform/SoundLayer.h"
#include "platform/SoundLayerCommon.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// SoundWeb.js. `id` names a stream on both sides. Open and state return an open state or, when
// opening failed, the error code (a positive SoundError).
extern "C" {
int showAudioStart(int mixRate);
void showAudioPrepare(const char* fileName, int mixRate);
void showAudioStream(const char* fileName, int mixRate);
int showAudioPreparing();
int showAudioFileState(const char* fileName);
int showAudioOpen(int id, const char* fileName);
int showAudioOpenState(int id);
int showAudioPlay(int id, int channel, uint32_t clockMs);
int showAudioEnded(int id);
void showAudioStopAll();
// Changes from one JavaScript task (an animation frame, an event) to the next.
int showAudioTaskId();
}

struct FSOUND_STREAM {
    int id = 0;
    std::string fileName;
    int openState = SoundOpening;
    bool played = false;
    // Open-state polls in a row within one JavaScript task: see FSOUND_Stream_GetOpenState.
    long pollsWhileOpening = 0;
    int pollTask = 0;
};

namespace {
constexpr int DefaultChannels = 4;
// A caller that polls an opening stream this often without letting the frame end is waiting for
// something that cannot happen before the frame ends (the browser decodes between frames).
constexpr long PollsBeforeGivingUp = 1'000'000;

std::vector<std::unique_ptr<FSOUND_STREAM>> streams;
std::vector<FSOUND_STREAM*> channels(DefaultChannels, nullptr);
int nextId = 1;

bool channelFree(int channel) {
    const FSOUND_STREAM* owner = channels[size_t(channel)];
    return owner == nullptr || showAudioEnded(owner->id) != 0;
}

// The result of showAudioOpen / showAudioOpenState as an open state; a failure sets the error.
int takeOpenResult(int result) {
    if (result > 0) {
        setLastSoundError(result);
        return SoundOpenFailed;
    }
    return result;
}
} // namespace

void prepareWebSound(const char* fileName) {
    if (fileName) {
        showAudioPrepare(fileName, SoundMixRate);
    }
}

void streamWebSound(const char* fileName) {
    if (fileName) {
        showAudioStream(fileName, SoundMixRate);
    }
}

int webSoundsPreparing() {
    return showAudioPreparing();
}

WebSoundState webSoundState(const char* fileName) {
    switch (fileName ? showAudioFileState(fileName) : 0) {
    case 1:
        return WebSoundState::Decoding;
    case 2:
        return WebSoundState::Ready;
    case 3:
        return WebSoundState::Failed;
    default:
        return WebSoundState::Absent;
    }
}

signed char FSOUND_Init(int rate, int maxSoftwareChannels, unsigned int flags) {
    if (soundLayerSettings().initialised) {
        setLastSoundError(SoundErrAlreadyInitialised);
        return 0;
    }
    if (rate <= 0 || maxSoftwareChannels <= 0) {
        setLastSoundError(SoundErrInvalidParam);
        return 0;
    }
    // A browser without Web Audio has no output device to give.
    if (!showAudioStart(rate)) {
        setLastSoundError(SoundErrInit);
        return 0;
    }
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
    stream->id = nextId++;
    stream->fileName = name;
    stream->openState = takeOpenResult(showAudioOpen(stream->id, name));
    // Without FSOUND_NONBLOCKING the caller wants a ready stream or none, and the page cannot
    // wait: only a file that is already decoded opens.
    if (!(mode & FSOUND_NONBLOCKING) && stream->openState != SoundReady) {
        if (stream->openState == SoundOpening) {
            setLastSoundError(SoundErrFileRead);
        }
        return nullptr;
    }
    streams.push_back(std::move(stream));
    return streams.back().get();
}

int FSOUND_Stream_GetOpenState(FSOUND_STREAM* stream) {
    if (!stream) {
        return SoundOpenFailed;
    }
    if (stream->openState == SoundOpening) {
        stream->openState = takeOpenResult(showAudioOpenState(stream->id));
    }
    if (stream->openState == SoundOpening) {
        // A loop that waits for the state inside one frame would spin until the page is killed:
        // say why and stop instead.
        const int task = showAudioTaskId();
        if (task != stream->pollTask) {
            stream->pollTask = task;
            stream->pollsWhileOpening = 0;
        }
        if (++stream->pollsWhileOpening > PollsBeforeGivingUp) {
            std::fprintf(stderr,
                         "Sound: %s is waited for inside one frame but is decoded only between "
                         "frames; prepare it before opening it\n",
                         stream->fileName.c_str());
            std::abort();
        }
    }
    return stream->openState;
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
    const int chosen = takeChannel(channel, int(channels.size()), channelFree);
    if (chosen < 0) {
        return -1;
    }
    const uint32_t now = readShowClock();
    if (!showAudioPlay(stream->id, chosen, now)) {
        setLastSoundError(SoundErrPlay);
        return -1;
    }
    channels[size_t(chosen)] = stream;
    stream->played = true;
    recordStartedStream(stream->fileName.c_str(), now, chosen);
    return chosen;
}

void soundLayerShutdown() {
    showAudioStopAll();
    streams.clear();
    channels.assign(DefaultChannels, nullptr);
    resetSoundLayerCommon();
}
