/*
 * Shared helpers for the tests: one hidden GL window whose back buffer readPixel and
 * readFramebuffer read back, scope guards for a temporary folder and for the working directory,
 * raw file reading and writing, builders for TGA files and libsndfile sine files, and a shell
 * runner that captures output. The GL readers need ensureGlContext to have run first and read
 * whatever was last drawn to the back buffer. makeTga takes pixel bytes of the kind solidPixels
 * builds.
 */
#include "TestSupport.h"

#include "platform/Display.h"

#include <GL/gl.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

void ensureGlContext(int width, int height) {
    // Function-local static: the window is made once per process, and the size passed on any later
    // call is ignored, so a test asking for another size still gets the first one.
    static bool open = false;
    if (!open) {
        createHiddenDisplay(width, height);
        open = true;
    }
}

Rgb readPixel(int x, int y) {
    uint8_t px[4] = {0, 0, 0, 0};
    // Alignment 1 packs rows without padding; one pixel needs only three of the four bytes in px.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    return Rgb{px[0], px[1], px[2]};
}

std::vector<uint8_t> readFramebuffer(int width, int height) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    // Rows must be packed tightly to fit the vector: at width 5 a row is 15 bytes, which the
    // default alignment of 4 would pad to 16 and so write past width * height * 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// Channels are compared as ints, so a difference cannot wrap; at the default tolerance 3, got
// (128, 0, 0) against want (125, 0, 0) passes and (129, 0, 0) fails.
bool near(Rgb got, Rgb want, int tolerance) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

std::string describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

TempDir::TempDir() {
    // mkdtemp rewrites the six X characters in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/show-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = made;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(path_, ignored);
}

ScopedChdir::ScopedChdir(const std::string& dir) {
    // The old directory is saved before the switch; if current_path(dir) throws, construction
    // fails, no destructor runs and the directory stays as it was.
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
}

ScopedChdir::~ScopedChdir() {
    std::error_code ignored;
    // Non-throwing overload, as in TempDir, since this runs in a destructor.
    std::filesystem::current_path(previous_, ignored);
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p(path);
    // A bare file name has no parent, so only a path with a folder part gets its folders made.
    if (p.has_parent_path()) {
        std::filesystem::create_directories(p.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream state is checked after the write, so a failed open and a failed write both end in
    // the exception.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error: its stream yields no
    // characters, so the begin iterator already equals the end.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> makeTga(int width, int height, int bitsPerPixel, int imageType,
                             const std::vector<uint8_t>& rgba, uint8_t descriptor) {
    // Bytes per pixel, e.g. 32 bits gives 4.
    const int bpp = bitsPerPixel / 8;
    // Eighteen-byte header: no image ID, no colour map, origin (0, 0), then width and height low
    // byte first, depth and descriptor.
    std::vector<uint8_t> out = {0,
                                0,
                                uint8_t(imageType),
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                uint8_t(width & 0xff),
                                uint8_t(width >> 8),
                                uint8_t(height & 0xff),
                                uint8_t(height >> 8),
                                uint8_t(bitsPerPixel),
                                descriptor};
    const size_t count = size_t(width) * height;
    // Copies pixel i and swaps its first and third bytes, turning red, green, blue into blue,
    // green, red; a fourth alpha byte stays in place.
    auto filePixel = [&](size_t i) {
        std::vector<uint8_t> v(rgba.begin() + i * bpp, rgba.begin() + (i + 1) * bpp);
        std::swap(v[0], v[2]);
        return v;
    };
    auto same = [&](size_t a, size_t b) {
        return std::equal(rgba.begin() + a * bpp, rgba.begin() + (a + 1) * bpp,
                          rgba.begin() + b * bpp);
    };
    // Every type other than 10 is written as raw pixels.
    if (imageType != 10) {
        for (size_t i = 0; i < count; ++i) {
            auto v = filePixel(i);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        // Counts how many pixels from i equal pixel i, stopping at 128, the most one packet holds.
        while (i + run < count && run < 128 && same(i, i + run)) {
            ++run;
        }
        if (run > 1) {
            // Run header: high bit set plus count minus one, e.g. run 4 gives 131 (0x83) and run
            // 128 gives 255; one pixel follows.
            out.push_back(uint8_t(127 + run));
            auto v = filePixel(i);
            out.insert(out.end(), v.begin(), v.end());
            i += run;
            continue;
        }
        size_t raw = 1;
        // A raw packet stops where the next two pixels are equal, leaving them to a run packet;
        // for pixels A B C C this gives a raw packet of A and B, then a run of two C.
        while (i + raw < count && raw < 128 &&
               !(i + raw + 1 < count && same(i + raw, i + raw + 1))) {
            ++raw;
        }
        // Raw header is count minus one with the high bit clear, e.g. two pixels give 0x01.
        out.push_back(uint8_t(raw - 1));
        for (size_t k = 0; k < raw; ++k) {
            auto v = filePixel(i + k);
            out.insert(out.end(), v.begin(), v.end());
        }
        i += raw;
    }
    return out;
}

std::vector<uint8_t> solidPixels(int width, int height, int bitsPerPixel, Rgb colour, int alpha) {
    const int bpp = bitsPerPixel / 8;
    std::vector<uint8_t> px(size_t(width) * height * bpp);
    for (size_t i = 0; i < px.size(); i += bpp) {
        px[i] = uint8_t(colour.r);
        px[i + 1] = uint8_t(colour.g);
        px[i + 2] = uint8_t(colour.b);
        // At 24 bits no alpha byte exists and alpha is not used.
        if (bpp == 4) {
            px[i + 3] = uint8_t(alpha);
        }
    }
    return px;
}

void writeSine(const std::string& path, int format, int sampleRate, int channels, long frames,
               double hz, double amplitude) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) {
        std::filesystem::create_directories(p.parent_path());
    }
    // Value-initialised, so every field not set here is zero when sf_open reads it.
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // sf_strerror with a null handle reports the error of the last failed sf_open.
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    std::vector<float> samples(size_t(frames) * channels);
    for (long f = 0; f < frames; ++f) {
        // One sample per frame: at 440 Hz and a 44100 Hz rate, frame 25 has phase 2π · 440 · 25 /
        // 44100 ≈ 1.567 rad, close to the first peak.
        float v = float(amplitude * std::sin(2.0 * M_PI * hz * double(f) / sampleRate));
        // Frames are interleaved, every channel holding the same sample.
        for (int c = 0; c < channels; ++c) {
            samples[size_t(f) * channels + c] = v;
        }
    }
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
}

CommandRun runCommand(const std::string& command) {
    CommandRun r;
    // Appending 2>&1 sends standard error into the same pipe, so out holds both streams.
    std::FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) {
        // When the pipe cannot be made, status stays -1 and out stays empty.
        return r;
    }
    char buffer[4096];
    size_t n;
    // Reads until end of file, which comes when the command closes its output.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) {
        r.out.append(buffer, n);
    }
    const int raw = pclose(p);
    // pclose returns a wait status; only a normal exit gives a code (exit 3 gives 3), while a
    // command ended by a signal gives -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

} // namespace testsupport
