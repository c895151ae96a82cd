#include "show/Sound.h"

#include "platform/SoundLayer.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

FSOUND_STREAM* currentStream = nullptr;
int currentChannel = 0;

namespace {
StreamDiversion diversion;

[[noreturn]] void exitWithSoundError() {
    std::printf("Error: %s\n", soundErrorText(uint32_t(FSOUND_GetError())));
    std::exit(1);
}
} // namespace

void initSound() {
    if (FSOUND_GetVersion() < RequiredSoundVersion) {
        std::printf("Error: You have the wrong FMOD version - you should be using FMOD %.02f\n",
                    double(RequiredSoundVersion));
        std::exit(1);
    }
    if (!openSoundDevice()) {
        exitWithSoundError();
    }
}

bool openSoundDevice() {
    FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
    FSOUND_SetBufferSize(200);
    FSOUND_SetDriver(0);
    return FSOUND_Init(44100, 4, 0) != 0;
}

void setStreamDiversion(StreamDiversion divert) {
    diversion = std::move(divert);
}

void playStream(const char* fileName) {
    if (diversion) {
        diversion(fileName);
        return;
    }
    currentStream = FSOUND_Stream_Open(fileName, FSOUND_NONBLOCKING, 0, 0);
    // Waits without sleeping: for a cue this holds the frame that starts it. Yielding lets the
    // layer's worker have this core when the others are busy.
    while (FSOUND_Stream_GetOpenState(currentStream) == SoundOpening) {
        std::this_thread::yield();
    }
    if (FSOUND_Stream_GetOpenState(currentStream) != SoundReady) {
        exitWithSoundError();
    }
    currentChannel = FSOUND_Stream_Play(FSOUND_FREE, currentStream);
}
