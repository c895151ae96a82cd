#include "Capture.h"

#include "AudioMix.h"
#include "CaptureRange.h"
#include "FrameWriter.h"
#include "YuvConverter.h"
#include "PngFile.h"
#include "Process.h"
#include "Progress.h"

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

#include <GL/gl.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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

// The temporary files of a video capture (the sound track and the video being written), removed
// however the capture ends: on return, on exit() (a cue that fails to open ends the show's way,
// with status 1, in the middle of the frames), and on Ctrl-C or a termination signal. Kept in
// plain arrays so the signal handler may use them.
constexpr int TempFileCount = 2;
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
    if (o.output == CaptureOutput::Video && !findProgram("ffmpeg")) {
        report("ffmpeg is not installed (or not on PATH); the video needs it: "
               "apt-get install ffmpeg");
        return false;
    }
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

std::string framePath(const std::string& dir, int64_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(n));
    return (fs::path(dir) / name).string();
}

// The sound of the capture: every stream the show starts, each decoded whole at MixRate in stereo
// and placed at its start clock, cut to the plan's samples. A file that cannot be decoded is left
// out and named in `undecodable`, with its reason.
void mixSoundTrack(const std::vector<StartedStream>& started, const CaptureRange& plan,
                   std::vector<float>& mix, std::map<std::string, int>& undecodable) {
    std::map<std::string, std::vector<float>> decoded;
    std::vector<PlacedSound> placed;
    for (const StartedStream& s : started) {
        if (s.channel < 0) {
            continue; // no free channel: the show did not hear it either
        }
        if (undecodable.count(s.fileName) != 0) {
            continue;
        }
        auto it = decoded.find(s.fileName);
        if (it == decoded.end()) {
            DecodedSound sound = decodeSoundFile(s.fileName, int(MixRate));
            if (sound.error != 0) {
                undecodable[s.fileName] = sound.error;
                continue;
            }
            it = decoded.emplace(s.fileName, std::move(sound.samples)).first;
        }
        placed.push_back(PlacedSound{&it->second, clockSample(s.clockMs)});
    }
    mix = mixSounds(placed, plan.firstSample, plan.endSample);
}

int captureStill(const CaptureOptions& o) {
    const int64_t before = firstFrameAtOrAfter(o.atMs, o.fps);
    ProgressBar progress(before + 1);
    FrameWriter writer(o.width, o.height,
                       [&o](int64_t, const std::vector<uint8_t>& rgb, bool, std::string& error) {
                           return writePng(o.outPath, o.width, o.height, rgb, error);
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
    ProgressBar progress(plan.end);
    FrameWriter writer(o.width, o.height,
                       [&o](int64_t n, const std::vector<uint8_t>& rgb, bool, std::string& error) {
                           return writePng(framePath(o.framesDir, n), o.width, o.height, rgb,
                                           error);
                       });
    renderFrames(
        o, plan.first, plan.end, [&o](int64_t n) { return frameClockMs(n, o.fps); }, writer,
        progress);
    std::string error;
    if (!writer.finish(error)) {
        report(error);
        return 1;
    }
    progress.finish();
    return 0;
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

// One pass: the frames go to ffmpeg as planar YUV, each new picture converted once on the
// writer's thread and a repeated one sent again as it is, while ffmpeg encodes the sound track,
// mixed beforehand, beside them. The video is written under a temporary name and takes its own
// only when it is complete, so no half-made video stays behind under the name of a finished one.
int captureVideo(const CaptureOptions& o) {
    const CaptureRange plan = planCaptureRange(o.fromMs, o.toMs, o.fps);
    TempFileRemover removeAtReturn;
    // The temporary video ends as the output does, so that ffmpeg picks the container the user
    // asked for.
    const std::string soundTrack = makeTempFileBeside(0, o.outPath, ".f32");
    const std::string video =
        makeTempFileBeside(1, o.outPath, fs::path(o.outPath).extension().string());
    if (soundTrack.empty() || video.empty()) {
        report("cannot make a temporary file beside " + o.outPath);
        return 1;
    }

    // A cue that cannot be opened ends the capture the show's way when its scene starts; one
    // that opens but cannot be decoded to its end is reported once the frames are done.
    std::vector<float> mix;
    std::map<std::string, int> undecodable;
    mixSoundTrack(streamsOfPlan(o, plan), plan, mix, undecodable);
    {
        std::ofstream out(soundTrack, std::ios::binary);
        out.write(reinterpret_cast<const char*>(mix.data()),
                  std::streamsize(mix.size() * sizeof(float)));
        if (!out.flush()) {
            report("cannot write the sound track beside " + o.outPath);
            return 1;
        }
    }

    const std::string size = std::to_string(o.width) + "x" + std::to_string(o.height);
    PipedProcess encoder;
    std::string error;
    if (!encoder.start({"ffmpeg",    "-hide_banner",
                        "-loglevel", "error",
                        "-f",        "rawvideo",
                        "-pix_fmt",  "yuv420p",
                        "-s",        size,
                        "-r",        std::to_string(o.fps),
                        "-i",        "pipe:0",
                        "-f",        "f32le",
                        "-ar",       std::to_string(MixRate),
                        "-ac",       "2",
                        "-i",        soundTrack,
                        "-map",      "0:v:0",
                        "-map",      "1:a:0",
                        "-c:v",      "libx264",
                        "-preset",   o.preset,
                        "-crf",      "18",
                        "-pix_fmt",  "yuv420p",
                        "-c:a",      "aac",
                        "-b:a",      "192k",
                        "-movflags", "+faststart",
                        "-y",        video},
                       error)) {
        report(error);
        return 1;
    }

    ProgressBar progress(plan.end);
    {
        YuvConverter converter(o.width, o.height);
        std::vector<uint8_t> yuv;
        FrameWriter writer(
            o.width, o.height,
            [&](int64_t, const std::vector<uint8_t>& rgb, bool repeated, std::string&) {
                if (!repeated) {
                    converter.convert(rgb, yuv);
                }
                return encoder.write(yuv.data(), yuv.size());
            });
        renderFrames(
            o, plan.first, plan.end, [&o](int64_t n) { return frameClockMs(n, o.fps); }, writer,
            progress);
        std::string ignored;
        if (!writer.finish(ignored)) {
            int status = encoder.finish();
            report("ffmpeg stopped taking frames (exit status " + std::to_string(status) + ")");
            return 1;
        }
    }
    progress.finish();
    for (const StartedStream& s : soundLayerStartedStreams()) {
        auto bad = undecodable.find(s.fileName);
        if (bad != undecodable.end()) {
            encoder.finish();
            report("cannot decode " + s.fileName + ": " + soundErrorText(uint32_t(bad->second)));
            return 1;
        }
    }
    if (int status = encoder.finish(); status != 0) {
        report("ffmpeg failed to encode the video (exit status " + std::to_string(status) + ")");
        return 1;
    }
    std::error_code ec;
    fs::rename(video, o.outPath, ec);
    if (ec) {
        report("cannot name the finished video " + o.outPath + ": " + ec.message());
        return 1;
    }
    // Renamed: nothing left to remove under the temporary name.
    tempFiles[1][0] = '\0';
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
    if (!checkInputs(o) || !startUp(o)) {
        return 1;
    }
    switch (o.output) {
    case CaptureOutput::Still:
        return captureStill(o);
    case CaptureOutput::Frames:
        return captureFrames(o);
    case CaptureOutput::Video:
        return captureVideo(o);
    }
    return 1;
}
