#pragma once
// The capture's video file, written in-process with libavcodec and libavformat: H.264 (libx264,
// yuv420p) pictures and an AAC sound track in the container the file's name asks for, or, lossless,
// FFV1 pictures that keep the RGB exactly (bgr0) and a FLAC sound track in Matroska.
//
// Pictures come from one thread, the sound from one other; the file is written on the pictures'
// thread, the sound's packets taken in between as they come. A picture is converted once. A frame
// that repeats the one before costs nothing in a variable-rate file (the picture is held until the
// next one) and, in a constant-rate one, is the same planes encoded again.
//
// A variable-rate file stores a held picture again at the first frame at or after each whole
// second of its time line and at its last frame, so that a seek to any second finds a picture
// there (ffmpeg's -ss starts at the first picture at or after the time asked for) and the track
// ends with a picture one frame before its end, however long the last picture is held. Its H.264
// has no B-frames: with pictures seconds apart their reordering would put the last pictures'
// decoding times seconds before their presentation, and MP4 counts a track's length from those.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FrameChecksums;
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
    // FFV1 and FLAC in Matroska instead of H.264 and AAC: every picture decodes to the RGB given,
    // the sound to the 16-bit samples a sound device would play.
    bool lossless = false;
    // When set, one line is added for each picture stored, in the order they are shown, in the
    // video's time base (milliseconds, or 1 / fps at the constant rate). Kept by the caller.
    FrameChecksums* checksums = nullptr;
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
    bool repeatPicture(int64_t index, int64_t timeMs, std::string& error);

    // The sound track, from one other thread: interleaved stereo floats, `frames` of them,
    // following on from the last call. endSound() after the last.
    bool addSound(const float* stereo, int64_t frames, std::string& error);
    void endSound();

    // After the last frame: the frames end at `endTimeMs` on the video's time line (where the
    // frame after the range would be). Waits for endSound(), then writes the rest and closes the
    // file.
    bool finish(int64_t endTimeMs, std::string& error);

    // Pictures converted and encoded, frames that only repeated one, and of those the ones a
    // variable-rate file stores again (at whole seconds and at its end), so far.
    int64_t picturesEncoded() const { return pictures_; }
    int64_t repeats() const { return repeats_; }
    int64_t storedAgain() const { return storedAgain_; }

  private:
    VideoFile() = default;
    const char* videoName() const { return settings_.lossless ? "FFV1" : "H.264"; }
    const char* soundName() const { return settings_.lossless ? "FLAC" : "AAC"; }
    bool openVideo(std::string& error);
    bool openSound(std::string& error);
    // Sends `frame` (null to flush) to the picture encoder and writes what comes out; notes its
    // line in the checksums.
    bool encodePicture(AVFrame* frame, int64_t duration, std::string& error);
    // Variable rate: stores the picture waiting, shown until `untilMs`.
    bool storePending(int64_t untilMs, std::string& error);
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
    int64_t lastFrameMs_ = 0; // the time of the last frame given, picture or repeat
    // The MD5 of the picture in frames_[current_], for the checksums.
    std::array<uint8_t, 16> digest_{};
    // How long each picture sent lasts, by its time stamp, until its packet comes out.
    std::map<int64_t, int64_t> durations_;

    int64_t pictures_ = 0;
    int64_t repeats_ = 0;
    int64_t storedAgain_ = 0;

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
