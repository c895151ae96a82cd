#pragma once
// The capture's video file, written in-process with libavcodec and libavformat: H.264 (libx264,
// yuv420p) pictures and an AAC sound track in the container the file's name asks for.
//
// Pictures come from one thread, the sound from one other; the file is written on the pictures'
// thread, the sound's packets taken in between as they come. A picture is converted and encoded
// once. A frame that repeats the one before costs nothing in a variable-rate file (the picture is
// held until the next one) and, in a constant-rate one, is the same planes encoded again.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

struct VideoSettings {
    std::string path; // the container follows its name's ending (.mp4, .mkv, .mov ...)
    int width = 0;    // pixels, both even
    int height = 0;
    int fps = 60;
    // Variable rate: each picture at its frame's show-clock value, in milliseconds from the
    // first frame's. Constant rate: frame n at n / fps seconds, every frame present.
    bool constantRate = false;
    std::string preset = "veryfast"; // x264 preset
    int sampleRate = 44100;          // of the stereo sound track
};

class VideoFile {
  public:
    // Opens the file and its encoders and writes the container's header. Null, with `error`
    // set, when the encoders or the container refuse.
    static std::unique_ptr<VideoFile> open(const VideoSettings& settings, std::string& error);
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // Pictures, from one thread. `timeMs` is the frame's time on the video's time line in
    // milliseconds (variable rate), `index` its number from 0 (constant rate); both are given
    // so that the one call serves either. `rgb` is width x height pixels, red first, bottom row
    // first as OpenGL reads them.
    bool addPicture(int64_t index, int64_t timeMs, const uint8_t* rgb, std::string& error);
    // The frame shows what the picture added last showed.
    bool repeatPicture(int64_t index, std::string& error);

    // The sound track, from one other thread: interleaved stereo floats, `frames` of them,
    // following on from the last call. endSound() after the last.
    bool addSound(const float* stereo, int64_t frames, std::string& error);
    void endSound();

    // After the last frame: the frames end at `endTimeMs` on the video's time line (where the
    // frame after the range would be). Waits for endSound(), then writes the rest and closes the
    // file.
    bool finish(int64_t endTimeMs, std::string& error);

    // Pictures encoded and frames that only repeated one, so far.
    int64_t picturesEncoded() const { return pictures_; }
    int64_t repeats() const { return repeats_; }

  private:
    VideoFile() = default;
    bool openVideo(std::string& error);
    bool openSound(std::string& error);
    // Sends `frame` (null to flush) to the picture encoder and writes what comes out.
    bool encodePicture(AVFrame* frame, int64_t duration, std::string& error);
    bool encodeSound(AVFrame* frame, std::string& error);
    // Writes one packet of `stream`, its times in `codecTimeBase` units.
    bool writePacket(AVPacket* packet, AVStream* stream, AVCodecContext* codec, std::string& error);
    // Writes the sound packets waiting. On the pictures' thread only.
    bool writeWaitingSound(std::string& error);

    VideoSettings settings_;
    AVFormatContext* format_ = nullptr;
    bool headerWritten_ = false;
    AVStream* videoStream_ = nullptr;
    AVStream* soundStream_ = nullptr;
    AVCodecContext* videoCodec_ = nullptr;
    AVCodecContext* soundCodec_ = nullptr;
    SwsContext* converter_ = nullptr;
    AVPacket* videoPacket_ = nullptr;

    // Variable rate: the picture waiting for the next one, which says how long it lasts.
    AVFrame* frames_[2] = {nullptr, nullptr};
    int current_ = 0;
    bool pending_ = false;
    int64_t pendingTimeMs_ = 0;
    // How long each picture sent lasts, by its time stamp, until its packet comes out.
    std::map<int64_t, int64_t> durations_;

    int64_t pictures_ = 0;
    int64_t repeats_ = 0;

    // The sound's side.
    AVFrame* soundFrame_ = nullptr;
    AVPacket* soundPacket_ = nullptr;
    int soundFilled_ = 0;   // frames in soundFrame_ so far
    int64_t soundNext_ = 0; // the time stamp of soundFrame_'s first frame
    std::mutex soundMutex_;
    std::condition_variable soundChanged_;
    std::deque<AVPacket*> soundWaiting_; // encoded, in its stream's time base, not yet written
    bool soundEnded_ = false;
    std::string soundError_;
};
