#pragma once
// The sound layer: the nine calls that the show makes of a sound library, written over SDL2 audio
// output and libsndfile decoding. Three backends give them: the live one (SoundSdl.cpp), an
// offline one that plays nothing (SoundOffline.cpp) and the browser's over Web Audio
// (SoundWeb.cpp). Each keeps a record of started streams.
#include "platform/SoundErrors.h"

#include <cstdint>
#include <string>
#include <vector>

struct FSOUND_STREAM;

constexpr int FSOUND_OUTPUT_DSOUND = 2;
constexpr unsigned int FSOUND_NONBLOCKING = 0x1000000;
constexpr int FSOUND_FREE = -1;

float FSOUND_GetVersion();
signed char FSOUND_SetOutput(int outputType);
signed char FSOUND_SetBufferSize(int lengthMs);
signed char FSOUND_SetDriver(int driver);
// Opens the output device at mixRate, stereo, mixing at most maxSoftwareChannels streams.
// Returns non-zero when ready; on failure the error is SoundErrInit.
signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int flags);
int FSOUND_GetError();
// With FSOUND_NONBLOCKING returns a handle at once and the file is opened on a worker thread;
// without it, returns when the stream is ready, or nullptr when opening failed. Offset and
// length are not used. Streams live until soundLayerShutdown or process exit.
FSOUND_STREAM* FSOUND_Stream_Open(const char* name, unsigned int mode, int offset, int length);
// SoundOpening until the file is open and its first buffer decoded, SoundReady when it can play,
// SoundOpenFailed when opening failed; FSOUND_GetError then gives the reason (SoundErrFileNotFound,
// SoundErrFileFormat, SoundErrFileRead or SoundErrMemory).
int FSOUND_Stream_GetOpenState(FSOUND_STREAM* stream);
// Starts the stream at once on `channel`, or on a free one for FSOUND_FREE. Returns the
// channel, or -1 (error SoundErrChannelAlloc) when none is free.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
// Sets where a ready stream plays from, in milliseconds from the start of its sound: before
// Stream_Play, where it will start; while it plays, where it goes on, at once (nothing more from
// the old place is heard). At or past the end of the sound the stream ends as if it had played
// to its end, and gives its channel back. Returns non-zero on success; 0 with SoundErrInvalidParam
// for a null stream or a negative time, SoundErrPlay for a stream that is not ready or has ended.
// The show never calls it; a host that seeks does.
signed char FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int ms);
// FSOUND_Stream_SetTime for a stream kept on a clock that runs on while the stream gets to its
// new place: `ms` is the place due at the moment of the call, and the sound starts as far past it
// as time has run since, so that it lands on the clock. The offline layer, whose clock is the show
// clock, places it at once as FSOUND_Stream_SetTime does.
signed char soundStreamSetRunningTime(FSOUND_STREAM* stream, int ms);
// Where a stream that plays is in its sound at this moment, in milliseconds from the start of
// the sound: the frame the mixer hands the device now, as near as the layer can tell (the live
// layer interpolates from its last period, the offline one reads the show clock). -1 while it
// cannot tell: a stream not started, one whose new place (FSOUND_Stream_SetTime) is not yet
// sounding, one that has ended. The show never calls it; a host that keeps the sound in step
// with a clock of its own does.
int64_t soundStreamPlayingMs(FSOUND_STREAM* stream);

// What the show started, in order: the file name and the show clock when it started.
struct StartedStream {
    std::string fileName;
    uint32_t clockMs;
    int channel;
    uint32_t positionMs = 0; // where in the sound it started (FSOUND_Stream_SetTime before play)
};
std::vector<StartedStream> soundLayerStartedStreams();
void soundLayerClearStartedStreams();

// Test hook: the version that FSOUND_GetVersion reports from now on.
void soundLayerSetReportedVersion(float version);

// What the set-up calls stored, for tests; -1 where a call has not been made.
struct SoundLayerSettings {
    int outputType = -1;
    int bufferLengthMs = -1;
    int driver = -1;
    bool initialised = false;
    int mixRate = 0;
    int maxChannels = 0;
};
SoundLayerSettings soundLayerSettings();

// Stops every stream, closes the device and forgets everything, so that a test can start again
// from a fresh layer (version, settings, last error and the started-streams record included).
// The show never calls it; process exit does the same.
void soundLayerShutdown();
