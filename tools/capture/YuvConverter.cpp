#include "YuvConverter.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <stdexcept>

YuvConverter::YuvConverter(int width, int height)
    : width_(width), height_(height),
      // ffmpeg's own choice of filter for the conversion it would otherwise make.
      context_(sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                              SWS_BICUBIC, nullptr, nullptr, nullptr)) {
    if (!context_) {
        throw std::runtime_error("libswscale cannot convert RGB to YUV 4:2:0 at this size");
    }
}

YuvConverter::~YuvConverter() {
    sws_freeContext(context_);
}

void YuvConverter::convert(const std::vector<uint8_t>& rgb, std::vector<uint8_t>& yuv) {
    const size_t luma = size_t(width_) * size_t(height_);
    yuv.resize(luma * 3 / 2);
    const uint8_t* source[1] = {rgb.data()};
    const int sourceStride[1] = {width_ * 3};
    uint8_t* planes[3] = {yuv.data(), yuv.data() + luma, yuv.data() + luma + luma / 4};
    const int strides[3] = {width_, width_ / 2, width_ / 2};
    sws_scale(context_, source, sourceStride, 0, height_, planes, strides);
}
