#pragma once
// Sound in step with the preview's clock. Every sound the show has started by clock T (the music
// at start-up, each cue on its scene's first frame) plays from T less the clock it started at,
// on a stream of its own through the live sound layer, and is kept there while it plays; a sound
// whose place is past its end is silent. Nothing plays while the preview is not audible (paused,
// stepping, muted).
//
// Each sound file is also read through once in the background, for its length and so that a bad
// file is named as soon as the preview starts or the file changes, not only when its scene comes.
#include "FileProblem.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <vector>

struct FSOUND_STREAM;

// A sound the show started: its file and the clock value of the frame that started it.
struct StartedSound {
    std::string file;
    uint32_t startMs = 0;
};

class SoundFollower {
  public:
    // `files`: every sound file the show may start, each surveyed at once. `deviceOpen` false:
    // the sound device could not be opened, so nothing is played (the survey still runs).
    SoundFollower(const std::vector<std::string>& files, bool deviceOpen);
    ~SoundFollower();
    SoundFollower(const SoundFollower&) = delete;
    SoundFollower& operator=(const SoundFollower&) = delete;

    // The sounds the show has started by the clock, in order, after its state was rebuilt.
    // Sounds no longer among them stop.
    void setStarted(const std::vector<StartedSound>& sounds);
    // One more, started by a frame while playing.
    void add(const StartedSound& sound);

    // The clock jumped to `now`, or audibility changed: every stream is placed anew.
    void jump(uint32_t now, bool audible);
    // Once a frame: puts a playing sound that has drifted from the clock by more than 40 ms since
    // it started sounding (a device that runs slow or fast) back on it, and starts the sounds
    // that should sound at `now` and do not yet (a new cue, a sound that found no free channel
    // before, one whose file has changed).
    void update(uint32_t now, bool audible);
    // A sound file changed on disk: what plays of it stops; it is surveyed again and, if good,
    // plays again from its place at the next update.
    void fileChanged(const std::string& file);

    // The sound files that are bad now.
    std::vector<FileProblem> problems();
    // Waits until every file has been surveyed (lengths known, bad files named).
    void waitForSurveys();

    // The streams started and not stopped since, with the place each was last set to.
    struct Playing {
        std::string file;
        uint32_t fromMs; // the place in the sound when it was (last) set
    };
    std::vector<Playing> playing() const;
    // How many times a playing sound has been put back in step since the follower was made.
    int resyncs() const { return resyncs_; }

  private:
    struct Voice {
        StartedSound sound;
        FSOUND_STREAM* stream = nullptr; // open and not ended as far as known
        bool streamPlays = false;        // started on a channel
        bool due = true;                 // to be started (again) at the next audible update
        uint32_t placedMs = 0;
        // How late it sounded once placed, in milliseconds: drift is counted from there.
        bool lagKnown = false;
        int64_t lagMs = 0;
    };
    struct Survey {
        std::future<std::pair<int, double>> pending; // error code and seconds
        bool done = false;
        int error = 0;
        double seconds = -1; // the sound's length, or where it broke off
    };

    void startSurvey(const std::string& file);
    void collectSurveys();
    // The sound's length in milliseconds when known and the file good, else -1.
    int64_t knownLengthMs(const std::string& file);
    void stop(Voice& voice);
    void start(Voice& voice, uint32_t now);
    // The stream was set to `offset` in its sound; `onTheClock`: as a running place.
    void placed(Voice& voice, uint32_t offset, bool onTheClock);
    void keepInStep(Voice& voice, uint32_t now);

    bool deviceOpen_;
    std::vector<Voice> voices_;
    std::map<std::string, Survey> surveys_;
    // Surveys of an earlier version of a file, left to finish without holding up the preview.
    std::vector<std::future<std::pair<int, double>>> retired_;
    // Tells the surveys to stop reading: the preview is ending.
    std::atomic<bool> stopping_{false};
    std::map<std::string, int> openFailures_; // file -> error code of the last failed open
    int resyncs_ = 0;
};
