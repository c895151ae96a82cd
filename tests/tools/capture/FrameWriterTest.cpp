// The capture's frame writer: frames come out in order, rows as OpenGL read them; repeats, told or
// found by their pixels, carry the pixels of the frame written before them; and a failing sink
// stops it with its error.
#include "FrameWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Written {
    int64_t n;
    std::vector<uint8_t> rgb;
    bool repeated;
};

// A 2 x 3 frame whose rows, as OpenGL reads them (bottom row first), are filled with `bottom`,
// `bottom + 1` and `bottom + 2`.
std::vector<uint8_t> rowsFrom(FrameWriter& writer, uint8_t bottom) {
    std::vector<uint8_t> pixels = writer.takeBuffer();
    for (size_t row = 0; row < 3; ++row) {
        for (size_t i = 0; i < 6; ++i) {
            pixels[row * 6 + i] = uint8_t(bottom + row);
        }
    }
    return pixels;
}

std::vector<uint8_t> rows(uint8_t bottom) {
    std::vector<uint8_t> rgb;
    for (int row = 0; row < 3; ++row) {
        rgb.insert(rgb.end(), 6, uint8_t(bottom + row));
    }
    return rgb;
}

TEST(FrameWriter, HandsOnFramesInOrderAndMarksEveryRepeat) {
    std::vector<Written> written;
    std::string error;
    // What each frame draws: a repeat told by the capture (-1), or the pixels' base value. Frames
    // 4 and 5 are drawn the same as the frame before them; 6 differs from 5 in one byte only.
    const int drawn[] = {0, 10, -1, 30, 30, 30, 30, -1, 80, 90};
    const size_t count = sizeof drawn / sizeof drawn[0];
    {
        FrameWriter writer(
            2, 3, [&](int64_t n, const std::vector<uint8_t>& rgb, bool repeated, std::string&) {
                written.push_back({n, rgb, repeated});
                return true;
            });
        // More frames than the writer keeps buffers for, so buffers are used again.
        for (size_t n = 0; n < count; ++n) {
            if (drawn[n] < 0) {
                writer.repeat(int64_t(n));
            } else {
                std::vector<uint8_t> pixels = rowsFrom(writer, uint8_t(drawn[n]));
                if (n == 6) {
                    pixels[17] = 31;
                }
                writer.write(int64_t(n), std::move(pixels));
            }
        }
        ASSERT_TRUE(writer.finish(error)) << error;
    }
    ASSERT_EQ(written.size(), count);
    const bool repeated[] = {false, false, true, false, true, true, false, true, false, false};
    int shown = 0;
    for (size_t n = 0; n < count; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        EXPECT_EQ(written[n].n, int64_t(n));
        EXPECT_EQ(written[n].repeated, repeated[n]);
        if (drawn[n] >= 0 && !repeated[n]) {
            shown = drawn[n];
        }
        std::vector<uint8_t> expected = rows(uint8_t(shown));
        if (n == 6 || n == 7) {
            expected[17] = 31;
        }
        // A repeat carries the pixels of the frame last handed on, rows as they were read.
        EXPECT_EQ(written[n].rgb, expected);
    }
}

TEST(FrameWriter, AFailingSinkStopsItAndFinishGivesTheFirstError) {
    int calls = 0;
    FrameWriter writer(2, 3, [&](int64_t n, const std::vector<uint8_t>&, bool, std::string& error) {
        ++calls;
        if (n == 1) {
            error = "disk full at frame 1";
            return false;
        }
        return true;
    });
    for (int64_t n = 0; n < 5; ++n) {
        writer.write(n, rowsFrom(writer, 0));
    }
    std::string error;
    EXPECT_FALSE(writer.finish(error));
    EXPECT_EQ(error, "disk full at frame 1");
    EXPECT_TRUE(writer.failed());
    // Frames after the failure are dropped, not handed on.
    EXPECT_EQ(calls, 2);
}

} // namespace
