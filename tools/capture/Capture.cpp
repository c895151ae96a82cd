#include "Capture.h"

#include "CaptureRange.h"
#include "FrameChecksums.h"
#include "FrameWriter.h"
#include "HiddenPixels.h"
#include "PngFile.h"
#include "Progress.h"
#include "SoundTrack.h"
#include "VideoFile.h"

#include "draw/Composite.h"
#include "draw/FishTableau.h"
#include "manifest/Manifest.h"
#include "platform/Display.h"
#include "platform/ShowClock.h"
#include "platform/SoundFile.h"
#include "platform/SoundLayer.h"
#include "platform/SoundProblem.h"
#include "show/FramePlan.h"
#include "show/Scenes.h"
#include "show/Show.h"
#include "show/Sound.h"
#include "textures/PictureProblem.h"
#include "textures/TextureLibrary.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The virtual show clock: the clock value of the frame being drawn. Start-up runs at 0, so the
// music starts at clock 0 as it would in a show whose start-up took no time.
uint32_t virtualClockMs = 0;
uint32_t readVirtualClock() {
    return virtualClockMs;
}

void report(const std::string& message) {
    std::fprintf(stderr, "show-capture: %s\n", message.c_str());
}

// The temporary files of a capture (the video being written, the checksums), removed
// however the capture ends: on return, on exit() (a cue that fails to open ends the show's way,
// with status 1, in the middle of the frames), and on Ctrl-C or a termination signal. Kept in
// plain arrays so the signal handler may use them.
constexpr int TempFileCount = 2;
constexpr int VideoTemp = 0;
constexpr int ChecksumsTemp = 1;
char tempFiles[TempFileCount][4096] = {};

void removeTempFiles() {
    for (char* name : tempFiles) {
        if (name[0] != '\0') {
            unlink(name);
            name[0] = '\0';
        }
    }
}

extern "C" void removeTempFilesAndDie(int signal) {
    removeTempFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Makes an empty, unused file in the folder of `target`, named .show-capture-XXXXXX plus
// `suffix`, as temporary file `slot`, and returns its name; empty if it cannot.
std::string makeTempFileBeside(int slot, const std::string& target, const std::string& suffix) {
    fs::path dir = fs::path(target).parent_path();
    std::string pattern =
        (dir.empty() ? std::string(".") : dir.string()) + "/.show-capture-XXXXXX" + suffix;
    if (pattern.size() >= sizeof tempFiles[slot]) {
        return "";
    }
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemps(name.data(), int(suffix.size()));
    if (fd < 0) {
        return "";
    }
    // mkstemps makes it private; the video takes the output's name in the end, so it gets the
    // permissions any new file of the user gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    std::memcpy(tempFiles[slot], name.data(), name.size());
    static bool handlersSet = false;
    if (!handlersSet) {
        handlersSet = true;
        std::atexit(removeTempFiles);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            std::signal(sig, removeTempFilesAndDie);
        }
    }
    return tempFiles[slot];
}

struct TempFileRemover {
    ~TempFileRemover() { removeTempFiles(); }
};

// Moves the show (or the fish tableau) to clock value `now` as the show's loop does before it
// draws: the timeline, cues, start times, counters and phases.
void advanceTo(const CaptureOptions& o, ShowState& show, uint32_t now) {
    virtualClockMs = now;
    if (o.fish >= 0) {
        show.showTimeMs = now;
        show.composite.compositeMode = o.fish;
        advanceFishTableau(show.fish, show.composite, now);
        return;
    }
    advanceFrame(show, now, playLive);
}

// Draws the frame advanceTo reached and reads it back into `bottomUp`, bottom row first.
void drawAndRead(const CaptureOptions& o, ShowState& show, std::vector<uint8_t>& bottomUp) {
    if (o.fish >= 0) {
        drawFishTableau(show.fish, show.composite, show.showTimeMs);
    } else {
        drawFrame(show);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, o.width, o.height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
}

// Frames 0 to end - 1 at the clock values `clockOf` gives. Every frame is advanced; those from
// `first` on are drawn and handed to `writer`, except that a frame which provably shows what the
// frame drawn before it showed (the same scene, still at both clock values) is not drawn or read
// again: the writer sends the same pixels again.
template <typename ClockOf>
void renderFrames(const CaptureOptions& o, int64_t first, int64_t end, ClockOf clockOf,
                  FrameWriter& writer, ProgressBar& progress) {
    ShowState show;
    bool held = false;
    int32_t heldScene = -1;
    bool heldStill = false;
    for (int64_t n = 0; n < end; ++n) {
        const uint32_t now = clockOf(n);
        advanceTo(o, show, now);
        if (n >= first) {
            const int32_t scene = show.currentScene;
            const bool still = o.fish < 0 && sceneIsStill(show, scene, now);
            if (held && heldStill && still && scene == heldScene) {
                writer.repeat(n);
            } else {
                std::vector<uint8_t> buffer = writer.takeBuffer();
                drawAndRead(o, show, buffer);
                writer.write(n, std::move(buffer));
                if (writer.failed()) {
                    return;
                }
                held = true;
                heldScene = scene;
                heldStill = still;
            }
        }
        progress.update(n + 1);
    }
}

bool checkInputs(const CaptureOptions& o) {
    // Each file the capture reads, in the order the show meets them. One that the show's readers
    // refuse would stop the capture where the show stops, with the show's line, which names no
    // file (a cue's, after the frames before it): it is named here instead, before any frame,
    // each picture read as the show's reader reads it, each sound as far as its stream opens.
    for (const std::string& f : captureDataFiles(o)) {
        std::error_code ec;
        if (!fs::is_regular_file(f, ec)) {
            report("missing " + f + " in " + fs::current_path(ec).string() +
                   " (run in the folder that holds data/; show-assets generate DIR makes a "
                   "pack)");
            return false;
        }
        const bool picture =
            std::any_of(ShowFiles.begin(), ShowFiles.end(),
                        [&](const ShowFile& s) { return f == s.path && isPicture(s.role); });
        std::string problem;
        if (picture) {
            tga::Image image;
            problem = describeBadPicture(f, f, tga::readFile(f, image));
        } else if (const int error = streamOpenError(f); error != 0) {
            problem = describeBadSound(f, error);
        }
        if (!problem.empty()) {
            report("the show would stop at " + problem + "; `show-assets check .` says what to do");
            return false;
        }
    }
    if (!o.checksumsPath.empty()) {
        fs::path dir = fs::path(o.checksumsPath).parent_path();
        std::error_code ec;
        if (!dir.empty() && !fs::is_directory(dir, ec)) {
            report("no folder " + dir.string() + " for --checksums " + o.checksumsPath);
            return false;
        }
    }
    if (o.output == CaptureOutput::Frames) {
        std::error_code ec;
        fs::create_directories(o.framesDir, ec);
        if (!fs::is_directory(o.framesDir, ec)) {
            report("cannot make the folder " + o.framesDir);
            return false;
        }
    } else {
        fs::path dir = fs::path(o.outPath).parent_path();
        std::error_code ec;
        if (!dir.empty() && !fs::is_directory(dir, ec)) {
            report("no folder " + dir.string() + " for --out " + o.outPath);
            return false;
        }
    }
    return true;
}

// Start-up as the show does it, on a hidden window of the capture's size instead of the
// full-screen one.
bool startUp(const CaptureOptions& o) {
    // A tool, not the show: pick the headless driver unless the user chose one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setShowClockSource(readVirtualClock);
    virtualClockMs = 0;
    // Quads are drawn only where no later one hides them: the same frames, with far fewer
    // pixels for llvmpipe to shade where the parade's sprites pile up.
    keepOpaqueRuns(true);
    setQuadsDrawer(drawQuadsSkippingHidden);
    return startShow(
        [&o] {
            createHiddenDisplay(o.width, o.height);
            if (displayWidth() != o.width || displayHeight() != o.height) {
                report("the display gave " + std::to_string(displayWidth()) + "x" +
                       std::to_string(displayHeight()) + " pixels, not the " +
                       std::to_string(o.width) + "x" + std::to_string(o.height) + " asked for");
                return false;
            }
            return true;
        },
        o.fish >= 0);
}

// The checksums file, written under a temporary name beside the one asked for; none when the
// capture was not asked for one.
struct Checksums {
    std::string temp;
    std::unique_ptr<FrameChecksums> file;
};

// Opens the checksums of `o`, times in units of 1 / timeBaseDen s; false with the reason reported.
bool openChecksums(const CaptureOptions& o, int timeBaseDen, Checksums& sums) {
    if (o.checksumsPath.empty()) {
        return true;
    }
    sums.temp = makeTempFileBeside(ChecksumsTemp, o.checksumsPath, "");
    if (sums.temp.empty()) {
        report("cannot write the checksums beside " + o.checksumsPath + ": " +
               std::strerror(errno));
        return false;
    }
    std::string error;
    sums.file = FrameChecksums::open(sums.temp, o.width, o.height, 1, timeBaseDen, error);
    if (!sums.file) {
        report(error);
        return false;
    }
    return true;
}

// Closes the checksums and gives them their name, once the capture is complete.
bool finishChecksums(const CaptureOptions& o, Checksums& sums) {
    if (!sums.file) {
        return true;
    }
    std::string error;
    if (!sums.file->close(error)) {
        report(error);
        return false;
    }
    std::error_code ec;
    fs::rename(sums.temp, o.checksumsPath, ec);
    if (ec) {
        report("cannot name the checksums " + o.checksumsPath + ": " + ec.message());
        return false;
    }
    tempFiles[ChecksumsTemp][0] = '\0';
    return true;
}

std::string framePath(const std::string& dir, int64_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(n));
    return (fs::path(dir) / name).string();
}

int captureStill(const CaptureOptions& o) {
    const int64_t before = firstFrameAtOrAfter(o.atMs, o.fps);
    ProgressBar progress(before + 1);
    FrameWriter writer(o.width, o.height,
                       [&o](int64_t, const std::vector<uint8_t>& rgb, bool, std::string& error) {
                           return writePng(o.outPath, o.width, o.height, rgb, RowOrder::BottomFirst,
                                           error);
                       });
    // The frames before it at the frame rate's clock values, then the one at the clock asked for.
    renderFrames(
        o, before, before + 1,
        [&o, before](int64_t n) { return n < before ? frameClockMs(n, o.fps) : o.atMs; }, writer,
        progress);
    std::string error;
    if (!writer.finish(error)) {
        report(error);
        return 1;
    }
    progress.finish();
    return 0;
}

int captureFrames(const CaptureOptions& o) {
    const CaptureRange plan = planCaptureRange(o.fromMs, o.toMs, o.fps);
    TempFileRemover removeAtReturn;
    // Numbered from the range's first frame, one frame a unit: what ffmpeg gives the PNGs read
    // at the capture's rate from that number on.
    Checksums sums;
    if (!openChecksums(o, o.fps, sums)) {
        return 1;
    }
    ProgressBar progress(plan.end);
    {
        FrameWriter writer(
            o.width, o.height,
            [&](int64_t n, const std::vector<uint8_t>& rgb, bool, std::string& error) {
                if (sums.file &&
                    !sums.file->add(n - plan.first, 1,
                                    digestBottomUp(rgb.data(), o.width, o.height), error)) {
                    return false;
                }
                return writePng(framePath(o.framesDir, n), o.width, o.height, rgb,
                                RowOrder::BottomFirst, error);
            });
        renderFrames(
            o, plan.first, plan.end, [&o](int64_t n) { return frameClockMs(n, o.fps); }, writer,
            progress);
        std::string error;
        if (!writer.finish(error)) {
            report(error);
            return 1;
        }
    }
    progress.finish();
    return finishChecksums(o, sums) ? 0 : 1;
}

// What the show will have started by the last frame of the plan: the streams started so far (the
// music, at start-up) and the cues that advancing along the plan starts, found by advancing
// along it once without drawing, with the cues noted instead of played. The state it reaches is
// dropped: the frames are drawn from the beginning with one of their own.
std::vector<StartedStream> streamsOfPlan(const CaptureOptions& o, const CaptureRange& plan) {
    std::vector<StartedStream> started = soundLayerStartedStreams();
    if (o.fish >= 0 || plan.end == 0) {
        return started; // the tableau starts no sound
    }
    seekShow(
        frameClockMs(plan.end - 1, o.fps), o.fps, [](uint32_t now) { virtualClockMs = now; },
        [&started](const char* file, uint32_t now) {
            // Four channels hold the music and the three cues: a cue always finds one.
            started.push_back(StartedStream{file, now, int(started.size())});
        });
    virtualClockMs = 0;
    return started;
}

// One pass, in this process: the output is opened and the music decoded while the show starts
// up; then, with the cues' starts known from the frame plan, the sound track is mixed and encoded
// on a thread of its own while the frames are drawn, and each new picture is converted and
// encoded once on the writer's thread. A repeated frame is held longer (variable rate) or the same
// picture is encoded again (--cfr). The video is written under a temporary name and takes its own
// only when it is complete, so no half-made video stays behind under the name of a finished one.
int captureVideo(const CaptureOptions& o) {
    const CaptureRange plan = planCaptureRange(o.fromMs, o.toMs, o.fps);
    TempFileRemover removeAtReturn;
    // The temporary video ends as the output does, so that the container is the one asked for.
    const std::string video =
        makeTempFileBeside(VideoTemp, o.outPath, fs::path(o.outPath).extension().string());
    if (video.empty()) {
        report("cannot make a temporary file beside " + o.outPath);
        return 1;
    }
    VideoSettings settings;
    settings.path = video;
    settings.width = o.width;
    settings.height = o.height;
    settings.fps = o.fps;
    settings.constantRate = o.cfr;
    settings.preset = o.preset;
    settings.sampleRate = int(MixRate);
    settings.lossless = o.lossless;
    // In the video's time base: milliseconds, or frames at the constant rate.
    Checksums sums;
    if (!openChecksums(o, o.cfr ? o.fps : 1000, sums)) {
        return 1;
    }
    settings.checksums = sums.file.get();
    std::string error;
    std::unique_ptr<VideoFile> file = VideoFile::open(settings, error);
    if (!file) {
        report(error);
        return 1;
    }
    // Start-up always starts the music; the fish tableau's capture has it too.
    SoundTrack sound(*file, {MusicFile});
    if (!startUp(o)) {
        return 1;
    }
    // A cue that cannot be opened ends the capture the show's way when its scene starts; one
    // that opens but cannot be decoded to its end is reported once the frames are done.
    sound.mix(streamsOfPlan(o, plan), plan.firstSample, plan.endSample);

    const int64_t firstClock = frameClockMs(plan.first, o.fps);
    ProgressBar progress(plan.end);
    {
        FrameWriter writer(
            o.width, o.height,
            [&](int64_t n, const std::vector<uint8_t>& rgb, bool repeated, std::string& failure) {
                const int64_t timeMs = frameClockMs(n, o.fps) - firstClock;
                if (repeated) {
                    return file->repeatPicture(n - plan.first, timeMs, failure);
                }
                return file->addPicture(n - plan.first, timeMs, rgb.data(), failure);
            });
        renderFrames(
            o, plan.first, plan.end, [&o](int64_t n) { return frameClockMs(n, o.fps); }, writer,
            progress);
        if (!writer.finish(error)) {
            report(error);
            return 1;
        }
    }
    progress.finish();
    std::map<std::string, int> undecodable;
    if (!sound.finish(undecodable, error)) {
        report(error);
        return 1;
    }
    for (const StartedStream& s : soundLayerStartedStreams()) {
        auto bad = undecodable.find(s.fileName);
        if (bad != undecodable.end()) {
            report("cannot decode " + s.fileName + ": " + soundErrorText(uint32_t(bad->second)));
            return 1;
        }
    }
    if (!file->finish(frameClockMs(plan.end, o.fps) - firstClock, error)) {
        report(error);
        return 1;
    }
    if (o.cfr) {
        std::fprintf(stderr, "%lld pictures encoded, %lld frames repeated the one before\n",
                     static_cast<long long>(file->picturesEncoded()),
                     static_cast<long long>(file->repeats()));
    } else {
        std::fprintf(stderr,
                     "%lld pictures encoded, %lld frames repeated the one before (%lld of them "
                     "stored again, at whole seconds and at the end)\n",
                     static_cast<long long>(file->picturesEncoded()),
                     static_cast<long long>(file->repeats()),
                     static_cast<long long>(file->storedAgain()));
    }
    file.reset();
    if (!finishChecksums(o, sums)) {
        return 1;
    }
    std::error_code ec;
    fs::rename(video, o.outPath, ec);
    if (ec) {
        report("cannot name the finished video " + o.outPath + ": " + ec.message());
        return 1;
    }
    // Renamed: nothing left to remove under the temporary name.
    tempFiles[VideoTemp][0] = '\0';
    return 0;
}

} // namespace

std::vector<std::string> captureDataFiles(const CaptureOptions& o) {
    // A cue is read on the first frame of its scene, the first frame past the scene before it.
    uint32_t lastClock = o.atMs;
    if (o.output != CaptureOutput::Still) {
        lastClock = frameClockMs(planCaptureRange(o.fromMs, o.toMs, o.fps).end - 1, o.fps);
    }
    std::vector<std::string> files;
    for (const ShowFile& file : ShowFiles) {
        switch (file.role) {
        case FileRole::Music:
        case FileRole::CataloguePicture:
        case FileRole::CompositePicture:
            files.push_back(file.path);
            break;
        case FileRole::FishPicture:
            if (o.fish >= 0) {
                files.push_back(file.path);
            }
            break;
        case FileRole::Cue:
            // The fish tableau starts no cue.
            if (o.fish < 0 && lastClock >= sceneStartMs(sceneOfCue(file.index))) {
                files.push_back(file.path);
            }
            break;
        }
    }
    return files;
}

int runCapture(const CaptureOptions& o) {
    if (!checkInputs(o)) {
        return 1;
    }
    // A video opens its output and starts on its sound before start-up.
    if (o.output == CaptureOutput::Video) {
        return captureVideo(o);
    }
    if (!startUp(o)) {
        return 1;
    }
    return o.output == CaptureOutput::Still ? captureStill(o) : captureFrames(o);
}
