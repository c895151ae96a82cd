#pragma once
// The show's use of the sound layer: the version gate and device set-up, and one routine that
// opens a file as a stream, waits until it is ready and starts it. Every failure prints one line
// on standard output and exits with status 1.
#include <cstdint>

struct FSOUND_STREAM;

extern FSOUND_STREAM* currentStream; // the stream the latest playStream opened
extern int currentChannel;           // the channel it plays on

// The lowest sound layer version the show runs with.
constexpr float RequiredSoundVersion = 3.71f;

void initSound();
void playStream(const char* fileName);
