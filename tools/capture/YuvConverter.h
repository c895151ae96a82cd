#pragma once
// Pictures from RGB to the encoder's planar YUV 4:2:0 (BT.601, limited range, as ffmpeg converts
// by default), through libswscale. The capture converts each new picture once and hands the
// encoder the same planes again for a frame that repeats it.
#include <cstdint>
#include <vector>

struct SwsContext;

class YuvConverter {
  public:
    // For pictures of `width` x `height` pixels, both even.
    YuvConverter(int width, int height);
    ~YuvConverter();
    YuvConverter(const YuvConverter&) = delete;
    YuvConverter& operator=(const YuvConverter&) = delete;

    // `rgb`: width * height pixels, red first, top row first. `yuv` becomes the Y plane, then U,
    // then V, rows without padding: width * height * 3 / 2 bytes, as rawvideo yuv420p lays them.
    void convert(const std::vector<uint8_t>& rgb, std::vector<uint8_t>& yuv);

  private:
    int width_;
    int height_;
    SwsContext* context_;
};
