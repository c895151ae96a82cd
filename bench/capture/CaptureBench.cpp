// How fast show-capture can go: the heaviest scene (3, the parade with both formations, 649
// quads) drawn as the capture draws it, at 1280x720 and 1920x1080. Three figures a size, in
// frames per second: drawing alone (each frame finished), drawing plus reading the pixels back, and
// drawing, reading back and encoding in-process with libx264 at two presets, every frame a new
// picture. Then the built show-capture itself: one second of frames late in the show against one
// at its start, and the whole show as a 1280x720 video against the show's own length, in one run
// beside the show-capture of an earlier commit that piped every frame to an ffmpeg process
// (built into this build's bench/capture/baseline): its time, the processor time of show-capture
// and of ffmpeg apart, and the size of the file.
//
// The pictures come from SHOW_BENCH_DATA=DIR (a folder holding data/) when set, else from the
// default pack (show-assets generate), else from the small test pack.
#include "BenchPack.h"
#include "HiddenPixels.h"
#include "Process.h"
#include "TestPack.h"
#include "TestSupport.h"
#include "VideoFile.h"

#include "draw/Composite.h"
#include "show/Sound.h"
#include "platform/Display.h"
#include "manifest/Manifest.h"
#include "show/Show.h"
#include "textures/TextureLibrary.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

std::string packKind;
int openWidth = 0;
int openHeight = 0;

void preparePack() {
    if (packKind.empty()) {
        packKind = benchsupport::enterBenchPack();
        initSound();
    }
}

ShowState benchShow;

// A hidden window of this size with the show's textures loaded into its context, and the
// timeline inside scene 3 with its start time set (its first frame at 17486 ms).
void openAt(int width, int height) {
    preparePack();
    if (openWidth == width && openHeight == height) {
        return;
    }
    createHiddenDisplay(width, height);
    // Kept for the drawing that leaves out hidden pixels; the plain drawing does not use them.
    keepOpaqueRuns(true);
    loadCatalogueTextures();
    loadCompositeTextures();
    openWidth = width;
    openHeight = height;
    renderFrame(benchShow, 17486, playNothing);
}

// Clock values inside scene 3 with both formations on screen (past 40400 ms), moving on.
uint32_t clockFor(int64_t frame) {
    return 45000u + uint32_t(frame % 600) * 16u;
}

constexpr int BatchFrames = 120;

// Processor time of this process (every thread, llvmpipe's included) and of its waited-for
// children (ffmpeg), in seconds. The machine is shared, so wall-clock rates move with the load;
// the processor time per frame is the work itself.
double cpuSeconds() {
    timespec own{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return double(own.tv_sec) + double(own.tv_nsec) / 1e9 + seconds(children.ru_utime) +
           seconds(children.ru_stime);
}

// The counters every benchmark reports: frames per second of wall-clock time, processor
// milliseconds per frame, and the rate that work allows on this machine's cores when nothing
// else runs (an upper bound: it assumes the work spreads over all of them).
void reportRates(benchmark::State& state, double cpuUsed) {
    const double frames = double(state.iterations()) * BatchFrames;
    state.counters["fps"] =
        benchmark::Counter(BatchFrames, benchmark::Counter::kIsIterationInvariantRate);
    const double cpuMs = cpuUsed * 1000.0 / frames;
    state.counters["cpu_ms/frame"] = cpuMs;
    state.counters["fps_idle_max"] = double(std::thread::hardware_concurrency()) * 1000.0 / cpuMs;
}

void readBack(std::vector<uint8_t>& rgb, int width, int height) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
}

void BM_Draw(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    openAt(w, h);
    int64_t frame = 0;
    const double cpuStart = cpuSeconds();
    for (auto _ : state) {
        for (int k = 0; k < BatchFrames; ++k) {
            renderFrame(benchShow, clockFor(frame++), playNothing);
            // Each frame to its end, as the read-back forces it; llvmpipe would otherwise pile
            // frames up and may drop work that a later clear covers.
            glFinish();
        }
    }
    reportRates(state, cpuSeconds() - cpuStart);
    state.SetLabel(packKind);
}

// As BM_Draw, with the quads drawn only where no later one hides them, as the capture draws.
void BM_DrawHiddenLeftOut(benchmark::State& state) {
    setQuadsDrawer(drawQuadsSkippingHidden);
    BM_Draw(state);
    setQuadsDrawer(nullptr);
}

void BM_DrawRead(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    openAt(w, h);
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    int64_t frame = 0;
    const double cpuStart = cpuSeconds();
    for (auto _ : state) {
        for (int k = 0; k < BatchFrames; ++k) {
            renderFrame(benchShow, clockFor(frame++), playNothing);
            readBack(rgb, w, h);
            benchmark::DoNotOptimize(rgb.data());
        }
    }
    reportRates(state, cpuSeconds() - cpuStart);
    state.SetLabel(packKind);
}

// As the capture encodes a new picture: drawn, read back, converted to YUV 4:2:0 and encoded,
// every frame; the encoder's start and its last frames are inside the time.
void BM_DrawReadEncode(benchmark::State& state, const char* preset) {
    const int w = int(state.range(0)), h = int(state.range(1));
    openAt(w, h);
    std::vector<uint8_t> bottomUp(size_t(w) * h * 3);
    int64_t frame = 0;
    testsupport::TempDir out;
    const double cpuStart = cpuSeconds();
    for (auto _ : state) {
        VideoSettings settings;
        settings.path = out.file("encode.mp4");
        settings.width = w;
        settings.height = h;
        settings.preset = preset;
        std::string error;
        std::unique_ptr<VideoFile> video = VideoFile::open(settings, error);
        if (!video) {
            state.SkipWithError(error.c_str());
            return;
        }
        video->endSound();
        for (int k = 0; k < BatchFrames; ++k) {
            renderFrame(benchShow, clockFor(frame), playNothing);
            readBack(bottomUp, w, h);
            if (!video->addPicture(k, k * 1000 / 60, bottomUp.data(), error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            ++frame;
        }
        if (!video->finish(BatchFrames * 1000 / 60, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    reportRates(state, cpuSeconds() - cpuStart);
    state.SetLabel(std::string(preset) + ", " + packKind);
}

// What one run of a capture program took: wall-clock seconds, the processor seconds of the
// program with everything it waited for (its own threads, llvmpipe's, an ffmpeg it ran), and of
// the ffmpeg processes alone.
struct ProgramRun {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double ffmpegCpuSeconds = 0;
};

// A directory with an `ffmpeg` that runs the real one and then writes the processor time of what
// it ran (the shell's `times`) to $SHOW_BENCH_FFMPEG_TIMES, first on PATH for a program that
// pipes to ffmpeg.
class FfmpegMeter {
  public:
    FfmpegMeter() {
        const std::optional<std::string> real = findProgram("ffmpeg");
        const std::string script = dir_.file("ffmpeg");
        std::ofstream out(script);
        out << "#!/bin/sh\n\"" << real.value_or("/usr/bin/ffmpeg") << "\" \"$@\"\n"
            << "status=$?\ntimes >>\"$SHOW_BENCH_FFMPEG_TIMES\"\nexit $status\n";
        out.close();
        chmod(script.c_str(), 0755);
    }
    std::string path() const { return dir_.path(); }
    // The children's line of each `times` written to `file`: user and system time, summed.
    static double secondsIn(const std::string& file) {
        std::ifstream in(file);
        std::string own, children;
        double total = 0;
        while (std::getline(in, own) && std::getline(in, children)) {
            int um = 0, sm = 0;
            double us = 0, ss = 0;
            if (std::sscanf(children.c_str(), "%dm%lfs %dm%lfs", &um, &us, &sm, &ss) == 4) {
                total += um * 60 + us + sm * 60 + ss;
            }
        }
        return total;
    }

  private:
    testsupport::TempDir dir_;
};

double seconds(timeval t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Runs `program` with `args` in the pack's folder as a user would, its standard error to a log
// in `out`, and measures it.
ProgramRun runCaptureProgram(const std::string& program, const std::vector<std::string>& args,
                             const testsupport::TempDir& out) {
    static FfmpegMeter meter;
    const std::string times = out.file("ffmpeg-times.txt");
    std::remove(times.c_str());
    const std::string log = out.file("capture.log");
    ProgramRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string path = meter.path() + ":" + std::getenv("PATH");
        setenv("PATH", path.c_str(), 1);
        setenv("SHOW_BENCH_FFMPEG_TIMES", times.c_str(), 1);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(fd, STDERR_FILENO);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.wallSeconds = taken.count();
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.ffmpegCpuSeconds = FfmpegMeter::secondsIn(times);
    return run;
}

// One second of frames late in the show against one second at its start, with the same options:
// the frames before the late range are only advanced, so the two should cost about the same.
void BM_CaptureLateAgainstEarly(benchmark::State& state) {
    preparePack();
    double early = 0, late = 0;
    for (auto _ : state) {
        testsupport::TempDir out;
        const std::vector<std::string> options = {"--fps",   "60",       "--size",
                                                  "320x180", "--frames", out.path()};
        auto range = [&](const char* from, const char* to) {
            std::vector<std::string> args = {"--from", from, "--to", to};
            args.insert(args.end(), options.begin(), options.end());
            return runCaptureProgram(SHOW_CAPTURE_PATH, args, out);
        };
        const ProgramRun e = range("0", "1000");
        const ProgramRun l = range("150000", "151000");
        if (!e.ok || !l.ok) {
            state.SkipWithError("show-capture failed");
            return;
        }
        early += e.wallSeconds;
        late += l.wallSeconds;
    }
    const double n = double(state.iterations());
    state.counters["early_s"] = early / n;
    state.counters["late_s"] = late / n;
    state.counters["late/early"] = late / early;
    state.SetLabel(packKind);
}

// The whole show as a video with its sound track, at 1280x720 and 60 fps with the default
// preset, by the program that piped every frame to ffmpeg and by today's, variable rate and
// --cfr: wall-clock seconds against the show's own length, the processor time of show-capture
// (with llvmpipe's threads) and of ffmpeg, and the file's size.
void BM_WholeShowVideo(benchmark::State& state, const char* program, const char* extra) {
    if (!std::filesystem::exists(program)) {
        state.SkipWithError(
            (std::string("no ") + program + " (bench/capture/build-baseline)").c_str());
        return;
    }
    preparePack();
    double taken = 0, cpu = 0, ffmpegCpu = 0, megabytes = 0, load = 0;
    for (auto _ : state) {
        testsupport::TempDir out;
        // The machine's load as the run starts: on shared cores the times follow it.
        double loads[1] = {0};
        getloadavg(loads, 1);
        load += loads[0];
        std::vector<std::string> args = {"--size", "1280x720", "--out", out.file("show.mp4")};
        if (*extra) {
            args.push_back(extra);
        }
        const ProgramRun run = runCaptureProgram(program, args, out);
        if (!run.ok) {
            state.SkipWithError((std::string(program) + " failed").c_str());
            return;
        }
        taken += run.wallSeconds;
        cpu += run.cpuSeconds;
        ffmpegCpu += run.ffmpegCpuSeconds;
        megabytes += double(std::filesystem::file_size(out.file("show.mp4"))) / 1e6;
    }
    const double n = double(state.iterations());
    const double showSeconds = SceneEndTimes[SceneCount - 1] / 1000.0;
    state.counters["capture_s"] = taken / n;
    state.counters["x_show_length"] = taken / n / showSeconds;
    state.counters["cpu_s"] = cpu / n;
    state.counters["capture_cpu_s"] = (cpu - ffmpegCpu) / n;
    state.counters["ffmpeg_cpu_s"] = ffmpegCpu / n;
    state.counters["file_MB"] = megabytes / n;
    state.counters["load_1min"] = load / n;
    const bool baseline = std::string(program) == SHOW_CAPTURE_BASELINE_PATH;
    state.SetLabel(
        std::string(baseline ? "show-capture of " SHOW_CAPTURE_BASELINE_COMMIT : "show-capture") +
        ", " + packKind);
}

// Sizes in order, so that each opens its window once.
void sizes(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
}

} // namespace

BENCHMARK(BM_Draw)->Args({1280, 720})->Apply(sizes);
BENCHMARK(BM_DrawHiddenLeftOut)->Args({1280, 720})->Apply(sizes);
BENCHMARK(BM_DrawRead)->Args({1280, 720})->Apply(sizes);
BENCHMARK_CAPTURE(BM_DrawReadEncode, ultrafast, "ultrafast")->Args({1280, 720})->Apply(sizes);
BENCHMARK_CAPTURE(BM_DrawReadEncode, veryfast, "veryfast")->Args({1280, 720})->Apply(sizes);
BENCHMARK(BM_Draw)->Args({1920, 1080})->Apply(sizes);
BENCHMARK(BM_DrawRead)->Args({1920, 1080})->Apply(sizes);
BENCHMARK_CAPTURE(BM_DrawReadEncode, ultrafast, "ultrafast")->Args({1920, 1080})->Apply(sizes);
BENCHMARK_CAPTURE(BM_DrawReadEncode, veryfast, "veryfast")->Args({1920, 1080})->Apply(sizes);

BENCHMARK(BM_CaptureLateAgainstEarly)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
// One after the other in one run, so that the machine's load is alike for the three.
BENCHMARK_CAPTURE(BM_WholeShowVideo, piped_to_ffmpeg, SHOW_CAPTURE_BASELINE_PATH, "")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_WholeShowVideo, variable_rate, SHOW_CAPTURE_PATH, "")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_WholeShowVideo, cfr, SHOW_CAPTURE_PATH, "--cfr")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char** argv) {
    // A benchmark, not the show: headless unless the caller chose a video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
