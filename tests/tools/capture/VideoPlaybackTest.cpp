// A variable-rate video as players meet it, on a range whose last seconds are one picture at rest:
// how long ffprobe says its tracks last, what ffmpeg decodes after a seek to a whole second, and
// what it makes of the video at one picture a second. In MP4 and in Matroska alike.
#include "CaptureRunner.h"
#include "TestPack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

namespace {

using namespace capturetest;

// 55000 to 75000 ms at 60 fps, 20 s of video: the parade to 57362, the snow flicker to 58000,
// then three pictures at rest: scene 5 from 58016 (3.016 s into the video), scene 6 from 65233
// (10.233 s) and scene 7 from 68850 (13.85 s) to the end.
constexpr uint32_t FromMs = 55000;
constexpr uint32_t ToMs = 75000;
constexpr double FrameSeconds = 1.0 / 60.0;

// One stream as ffprobe reports it: where it starts and ends on the file's time line, seconds.
struct Track {
    double start = 0;
    double end = 0;
};

double seconds(const std::string& text) {
    if (text.find(':') == std::string::npos) {
        return std::stod(text);
    }
    int h = 0, m = 0;
    double s = 0;
    std::sscanf(text.c_str(), "%d:%d:%lf", &h, &m, &s);
    return h * 3600.0 + m * 60.0 + s;
}

// The tracks by codec_type; `report` is what ffprobe said. A track starts with its first packet
// (ffprobe's start_time of a Matroska stream is sometimes a guess) and ends where its duration
// says, or, in Matroska, which keeps no stream duration, where the DURATION tag ffmpeg writes
// for each track says.
std::map<std::string, Track> tracks(const std::string& video, std::string& report) {
    std::map<std::string, Track> found;
    report = commandText("ffprobe -v error -show_entries stream=index,codec_type,start_time,"
                         "duration:stream_tags=DURATION -of compact=p=0:nk=0 '" +
                         video + "'");
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        std::map<std::string, std::string> field;
        std::istringstream parts(line);
        std::string part;
        while (std::getline(parts, part, '|')) {
            const size_t eq = part.find('=');
            if (eq != std::string::npos) {
                field[part.substr(0, eq)] = part.substr(eq + 1);
            }
        }
        Track t;
        const std::string first = commandText(
            "ffprobe -v error -select_streams " + field["index"] +
            " -show_entries packet=pts_time -read_intervals %+#1 -of csv=p=0 '" + video + "'");
        t.start = first.empty() ? -1.0 : std::stod(first);
        if (!field["tag:DURATION"].empty()) {
            t.end = seconds(field["tag:DURATION"]);
        } else if (field["duration"] != "N/A" && !field["duration"].empty()) {
            t.end = seconds(field["start_time"]) + seconds(field["duration"]);
        }
        found[field["codec_type"]] = t;
    }
    return found;
}

// The still at `clockMs`, drawn once for each clock value a test asks for.
const std::vector<uint8_t>& stillOnce(const testsupport::TempDir& pack, uint32_t clockMs) {
    static std::map<uint32_t, std::vector<uint8_t>> drawn;
    auto it = drawn.find(clockMs);
    if (it == drawn.end()) {
        it = drawn.emplace(clockMs, still(pack, clockMs)).first;
    }
    return it->second;
}

// The pictures ffmpeg writes of `video` with `options` (before and after the input), as raw RGB.
std::vector<std::vector<uint8_t>> decodedPictures(const std::string& video,
                                                  const std::string& inputOptions,
                                                  const std::string& outputOptions) {
    const std::vector<uint8_t> bytes =
        commandOutput("ffmpeg -nostdin -v error " + inputOptions + " -i '" + video + "' " +
                      outputOptions + " -f rawvideo -pix_fmt rgb24 -");
    const size_t size = size_t(Width) * Height * 3;
    std::vector<std::vector<uint8_t>> pictures;
    for (size_t at = 0; at + size <= bytes.size(); at += size) {
        pictures.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + size));
    }
    EXPECT_EQ(bytes.size() % size, 0u);
    return pictures;
}

struct SeekCase {
    int second;       // ffmpeg -ss, on the video's time line
    uint32_t otherMs; // a clock value whose picture it must not show
};

// Where a seek once went wrong: inside a picture at rest (ffmpeg showed the picture after it, or
// none where nothing came after it), and in the last second.
const SeekCase Seeks[] = {
    {2, 57366},  // the parade's last moments, against the flicker's first picture
    {5, 57983},  // scene 5 at rest, against the flicker before it (scene 6 is near its colour)
    {9, 57983},  //   its last second
    {12, 68850}, // scene 6 at rest, against scene 7
    {17, 65233}, // scene 7 at rest, against the scene before it
    {19, 65233}, //   the video's last second
};

class PlaysWhole : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        testsupport::writeTestPack(pack_.path());
        video_ = pack_.file(std::string("clip.") + GetParam());
        const CaptureRun run =
            capture(pack_.path(), "--out " + video_ + " --size 160x90 --from " +
                                      std::to_string(FromMs) + " --to " + std::to_string(ToMs));
        ASSERT_EQ(run.status, 0) << run.err;
    }
    testsupport::TempDir pack_;
    std::string video_;
};

// One capture a container, looked at three ways (each a capture and its stills cost seconds).
TEST_P(PlaysWhole, LastsTheRangeSeeksToEverySecondAndEndsOnTheLastFrame) {
    {
        SCOPED_TRACE("the tracks' length");
        std::string report;
        const std::map<std::string, Track> t = tracks(video_, report);
        SCOPED_TRACE(report);
        ASSERT_EQ(t.count("video"), 1u);
        ASSERT_EQ(t.count("audio"), 1u);
        const Track& video = t.at("video");
        const Track& sound = t.at("audio");
        EXPECT_NEAR(video.end - video.start, (ToMs - FromMs) / 1000.0, FrameSeconds);
        EXPECT_NEAR(video.end, sound.end, FrameSeconds);
        // The sound starts with the pictures, give or take the AAC encoder's priming.
        EXPECT_NEAR(video.start, sound.start, 0.03);
    }
    for (const SeekCase& c : Seeks) {
        SCOPED_TRACE("-ss " + std::to_string(c.second));
        const auto shown =
            decodedPictures(video_, "-ss " + std::to_string(c.second), "-frames:v 1");
        ASSERT_EQ(shown.size(), 1u) << "no picture";
        expectShows(shown[0], stillOnce(pack_, FromMs + 1000 * uint32_t(c.second)),
                    stillOnce(pack_, c.otherMs));
    }
    {
        SCOPED_TRACE("-vf fps=1");
        const auto pictures = decodedPictures(video_, "", "-vf fps=1");
        ASSERT_EQ(pictures.size(), size_t((ToMs - FromMs) / 1000));
        // The last frame of the range, 74983 ms, against the scene before the picture at rest.
        expectShows(pictures.back(), stillOnce(pack_, 74983), stillOnce(pack_, 65233));
    }
}

INSTANTIATE_TEST_SUITE_P(Capture, PlaysWhole, ::testing::Values("mp4", "mkv"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
