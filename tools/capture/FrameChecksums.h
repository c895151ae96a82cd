#pragma once
// One checksum a picture, in the form ffmpeg's framemd5 muxer writes for a video stream decoded to
// rgb24: its header lines, then for each picture the stream (0), its decoding and presentation
// times and its duration in the header's time base, its size in bytes and the MD5 of its pixels:
// rows top first, 3 bytes a pixel, red first, nothing between rows. So
// `ffmpeg -i FILE -map 0:v -pix_fmt rgb24 -f framemd5 -` on the pictures prints the same MD5s,
// and on PNG frames read at the capture's rate the same lines. (The "#software" line names the
// libavformat this program was built with; the sample aspect ratio is left unsaid, 0/1, as by
// the PNGs and the video.)
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

using FrameDigest = std::array<uint8_t, 16>;

// The MD5 of `width` x `height` RGB pixels given bottom row first, as OpenGL reads them, taken
// over the rows top first.
FrameDigest digestBottomUp(const uint8_t* rgb, int width, int height);

class FrameChecksums {
  public:
    // Creates `path` and writes the header: times count in units of timeBaseNum / timeBaseDen
    // seconds. Null, with `error` set, when the file cannot be made.
    static std::unique_ptr<FrameChecksums> open(const std::string& path, int width, int height,
                                                int timeBaseNum, int timeBaseDen,
                                                std::string& error);
    ~FrameChecksums();
    FrameChecksums(const FrameChecksums&) = delete;
    FrameChecksums& operator=(const FrameChecksums&) = delete;

    // The next picture's line; pictures come in the order they are shown.
    bool add(int64_t pts, int64_t duration, const FrameDigest& digest, std::string& error);
    // Writes what is buffered and closes the file.
    bool close(std::string& error);

  private:
    FrameChecksums() = default;
    bool wrote(int written, std::string& error);

    std::string path_;
    std::FILE* file_ = nullptr;
    int size_ = 0; // bytes a picture
};
