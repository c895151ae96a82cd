#pragma once
// The sound track of a video capture, made on a thread of its own beside the drawing: the music
// decoded while the show starts up, then, once the frame plan has said which cues start when,
// the cues decoded, everything mixed a second at a time and handed to the video file's AAC
// encoder as it goes.
#include "platform/SoundLayer.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VideoFile;

class SoundTrack {
  public:
    // Starts decoding `early` (files the show is sure to start, the music) at once.
    SoundTrack(VideoFile& video, std::vector<std::string> early);
    // Stops the work where it is if finish() was not called, and waits for the thread.
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    // The rest of the work: `started` as the show starts them (file, show clock), mixed over
    // the samples [firstSample, endSample) at the video's rate, sample 0 at clock 0.
    void mix(std::vector<StartedStream> started, int64_t firstSample, int64_t endSample);

    // Waits for the track to be done. Each file that could not be decoded, with the sound
    // layer's error code, is left out of the mix and named here; `error` is set, and the result
    // false, when the video file refused the sound.
    bool finish(std::map<std::string, int>& undecodable, std::string& error);

  private:
    void run(std::vector<std::string> early);

    VideoFile& video_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool given_ = false;
    bool cancelled_ = false;
    std::vector<StartedStream> started_;
    int64_t firstSample_ = 0;
    int64_t endSample_ = 0;
    std::map<std::string, int> undecodable_;
    std::string error_;
    std::thread thread_;
};
