#pragma once
// The show's use of the sound layer: the version gate and device set-up, and one routine that
// opens a file as a stream, waits until it is ready and starts it. Every failure prints one line
// on standard output and exits with status 1.
#include <cstdint>
#include <functional>

struct FSOUND_STREAM;

extern FSOUND_STREAM* currentStream; // the stream the latest playStream opened
extern int currentChannel;           // the channel it plays on

// The lowest sound layer version the show runs with.
constexpr float RequiredSoundVersion = 3.71f;

void initSound();
void playStream(const char* fileName);

// The device half of initSound: output type, buffer length and driver, then the device at
// 44100 Hz with four channels. False when the device cannot be opened (FSOUND_GetError says
// why); it neither prints nor exits, so a host that can go on in silence may.
bool openSoundDevice();

// Sends playStream's sounds elsewhere. While a diversion is set, playStream hands each file name
// to it instead of opening and starting the file, and leaves currentStream and currentChannel as
// they are; an empty one, the default, plays them again. For a host that rebuilds the show's
// state without the cues sounding, or that plays the sounds itself from other places (a preview
// that seeks): the show's state changes exactly as when they play.
using StreamDiversion = std::function<void(const char* fileName)>;
void setStreamDiversion(StreamDiversion divert);
