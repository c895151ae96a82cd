#pragma once
// The sound layer's error codes, as FSOUND_GetError reports them, with their texts; and the open
// states of a stream. One table for the decoder, both backends, the show's start-up and the asset
// checker.
#include <cstdint>

enum SoundError : int {
    SoundErrNone = 0,
    SoundErrAlreadyInitialised = 1,
    SoundErrNotInitialised = 2,
    SoundErrInit = 3,
    SoundErrBusy = 4,
    SoundErrPlay = 5,
    SoundErrOutputFormat = 6,
    SoundErrCooperativeLevel = 7,
    SoundErrCreateBuffer = 8,
    SoundErrFileNotFound = 9,
    SoundErrFileFormat = 10,
    SoundErrFileRead = 11,
    SoundErrMemory = 12,
    SoundErrVersion = 13,
    SoundErrInvalidParam = 14,
    SoundErrNoEax = 15,
    SoundErrChannelAlloc = 16,
    SoundErrRecord = 17,
    SoundErrMediaPlayer = 18,
};

// What FSOUND_Stream_GetOpenState returns.
enum SoundOpenState : int {
    SoundOpening = -2, // the file is still being opened and its first buffer decoded
    SoundOpenFailed = -1,
    SoundReady = 0,
};

// The text of a code; every code above 18, negative ones included, is "Unknown error".
const char* soundErrorText(uint32_t code);
