#pragma once
// The show's use of the sound layer: the version gate and device set-up, and one routine that
// opens a file as a stream, waits until it is ready and starts it. Every failure prints one line
// on standard output and exits with status 1.
#include <cstdint>
#include <functional>

struct FSOUND_STREAM;

// What the latest playStream opened and the channel it plays on. Each call overwrites it; earlier
// streams play on.
struct PlayedStream {
    FSOUND_STREAM* currentStream = nullptr;
    int currentChannel = 0;
};
const PlayedStream& lastPlayedStream();

// The lowest sound layer version the show runs with.
constexpr float RequiredSoundVersion = 3.71f;

void initSound();
void playStream(const char* fileName);

// The device half of initSound: output type, buffer length and driver, then the device at
// 44100 Hz with four channels. False when the device cannot be opened (FSOUND_GetError says
// why); it neither prints nor exits, so a host that can go on in silence may.
bool openSoundDevice();

// Where the sounds that frames start go: `fileName` is the sound's file, `now` the show clock of
// the frame that starts it. The host gives the sink: the live show plays each with playStream
// (playLive), a host that rebuilds the state at another clock value hears nothing (playNothing),
// a capture or a preview notes them and plays them itself. The show's state changes the same
// whichever sink takes them.
using SoundSink = std::function<void(const char* fileName, uint32_t now)>;
void playLive(const char* fileName, uint32_t now);
void playNothing(const char* fileName, uint32_t now);
