#include "FrameChecksums.h"

extern "C" {
#include <libavformat/version.h>
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cinttypes>
#include <cstring>

FrameDigest digestBottomUp(const uint8_t* rgb, int width, int height) {
    FrameDigest digest{};
    AVMD5* md5 = av_md5_alloc();
    if (!md5) {
        return digest;
    }
    av_md5_init(md5);
    const size_t stride = size_t(width) * 3;
    for (int row = height - 1; row >= 0; --row) {
        av_md5_update(md5, rgb + size_t(row) * stride, stride);
    }
    av_md5_final(md5, digest.data());
    av_free(md5);
    return digest;
}

std::unique_ptr<FrameChecksums> FrameChecksums::open(const std::string& path, int width, int height,
                                                     int timeBaseNum, int timeBaseDen,
                                                     std::string& error) {
    std::unique_ptr<FrameChecksums> sums(new FrameChecksums());
    sums->path_ = path;
    sums->size_ = width * height * 3;
    sums->file_ = std::fopen(path.c_str(), "w");
    if (!sums->file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    const int written = std::fprintf(sums->file_,
                                     "#format: frame checksums\n"
                                     "#version: 2\n"
                                     "#hash: MD5\n"
                                     "#software: %s\n"
                                     "#tb 0: %d/%d\n"
                                     "#media_type 0: video\n"
                                     "#codec_id 0: rawvideo\n"
                                     "#dimensions 0: %dx%d\n"
                                     "#sar 0: 0/1\n"
                                     "#stream#, dts,        pts, duration,     size, hash\n",
                                     LIBAVFORMAT_IDENT, timeBaseNum, timeBaseDen, width, height);
    if (!sums->wrote(written, error)) {
        return nullptr;
    }
    return sums;
}

FrameChecksums::~FrameChecksums() {
    if (file_) {
        std::fclose(file_);
    }
}

bool FrameChecksums::add(int64_t pts, int64_t duration, const FrameDigest& digest,
                         std::string& error) {
    char hex[33];
    for (size_t i = 0; i < digest.size(); ++i) {
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    }
    // The columns as ffmpeg's framemd5 pads them; a decoded picture's decoding time is its
    // presentation time.
    return wrote(std::fprintf(file_, "0, %10" PRId64 ", %10" PRId64 ", %8" PRId64 ", %8d, %s\n",
                              pts, pts, duration, size_, hex),
                 error);
}

bool FrameChecksums::close(std::string& error) {
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool FrameChecksums::wrote(int written, std::string& error) {
    if (written < 0 || std::ferror(file_)) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
