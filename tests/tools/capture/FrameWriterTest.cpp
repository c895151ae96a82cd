// The capture's frame writer: frames come out in order, top row first, repeats carry the pixels
// of the frame written before them, and a failing sink stops it with its error.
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

std::vector<uint8_t> topDown(uint8_t bottom) {
    std::vector<uint8_t> rgb;
    for (int row = 2; row >= 0; --row) {
        rgb.insert(rgb.end(), 6, uint8_t(bottom + row));
    }
    return rgb;
}

TEST(FrameWriter, HandsOnFramesInOrderTopRowFirstAndRepeatsTheLastDrawn) {
    std::vector<Written> written;
    std::string error;
    {
        FrameWriter writer(
            2, 3, [&](int64_t n, const std::vector<uint8_t>& rgb, bool repeated, std::string&) {
                written.push_back({n, rgb, repeated});
                return true;
            });
        // More frames than the writer keeps buffers for, so buffers are used again.
        for (int64_t n = 0; n < 8; ++n) {
            if (n % 3 == 2) {
                writer.repeat(n);
            } else {
                writer.write(n, rowsFrom(writer, uint8_t(10 * n)));
            }
        }
        ASSERT_TRUE(writer.finish(error)) << error;
    }
    ASSERT_EQ(written.size(), 8u);
    for (int64_t n = 0; n < 8; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        EXPECT_EQ(written[size_t(n)].n, n);
        // A repeat shows the frame drawn just before it, and says so.
        const bool repeat = n % 3 == 2;
        EXPECT_EQ(written[size_t(n)].repeated, repeat);
        const int64_t drawn = repeat ? n - 1 : n;
        EXPECT_EQ(written[size_t(n)].rgb, topDown(uint8_t(10 * drawn)));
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
