// What show-preview costs. Seeking: the state at a clock value rebuilt along the frame plan
// without drawing (what every seek, step and pause does), alone and with the frame drawn after
// it. Playing: frames per second of the preview's frame (the show's advance, its picture and, when
// shown, the overlay with the clock's text set anew every frame) beside the show's own frame for
// the same scenes, each frame finished, at 1280x720 in a hidden window. Reloading: the longest
// frame while a changed 4096 x 4096 picture comes in, read and uploaded inside the frame that
// notices the change, or read on a worker and uploaded a band of rows a frame.
//
// The pictures come from the default pack (show-assets generate) when that tool is built, from
// SHOW_BENCH_DATA=DIR (a folder holding data/) when set, else from the small test pack.
#include "LivePictures.h"
#include "Overlay.h"
#include "PreviewFrame.h"
#include "SceneFiles.h"
#include "BenchPack.h"
#include "TestPack.h"
#include "TestSupport.h"
#include "Transport.h"

#include "draw/Composite.h"
#include "platform/Display.h"
#include "show/FramePlan.h"
#include "show/Show.h"
#include "show/Sound.h"
#include "textures/TextureLibrary.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;

std::string packKind;
// The pack, the window, the pictures. Cues are not played: the preview plays them itself.
void prepare() {
    if (!packKind.empty()) {
        return;
    }
    packKind = benchsupport::enterBenchPack();
    createHiddenDisplay(Width, Height);
    loadCatalogueTextures();
    loadCompositeTextures();
}

uint32_t ignoredClock = 0;
void setClock(uint32_t now) {
    ignoredClock = now;
}

void BM_Seek(benchmark::State& state) {
    prepare();
    const uint32_t target = uint32_t(state.range(0));
    const int fps = int(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(seekShow(target, fps, setClock));
    }
    state.counters["frames_advanced"] = double(firstFrameAtOrAfter(target, fps) + 1);
    state.SetLabel("to " + std::to_string(target) + " ms along " + std::to_string(fps) + " fps");
}

void BM_SeekAndDraw(benchmark::State& state) {
    prepare();
    const uint32_t target = uint32_t(state.range(0));
    for (auto _ : state) {
        const ShowState show = seekShow(target, 60, setClock);
        drawPreviewFrame(show, Width, Height, nullptr, OverlayView{});
        glFinish();
    }
    state.SetLabel("to " + std::to_string(target) + " ms, picture finished, " + packKind);
}

// Playing through a scene from `startMs`, a frame every 16 ms. Which frame: the show's
// renderFrame, or the preview's advance and picture with or without the overlay.
enum class Host { Show, Preview, PreviewWithOverlay };

void BM_Playing(benchmark::State& state, Host host) {
    prepare();
    const uint32_t startMs = uint32_t(state.range(0));
    const int scene = sceneAt(startMs);
    ShowState show = seekShow(startMs, 60, setClock);
    Overlay overlay;
    OverlayView view;
    view.scene = scene;
    view.playing = true;
    view.framesPerSecond = 60;
    uint32_t now = startMs;
    for (auto _ : state) {
        now += 16;
        if (now > SceneEndTimes[scene]) {
            // Back to the scene's start without counting the rebuild.
            state.PauseTiming();
            now = startMs;
            show = seekShow(now, 60, setClock);
            state.ResumeTiming();
        }
        if (host == Host::Show) {
            renderFrame(show, now, playNothing);
        } else {
            advanceFrame(show, now, playNothing);
            view.clockMs = now;
            drawPreviewFrame(show, Width, Height,
                             host == Host::PreviewWithOverlay ? &overlay : nullptr, view);
        }
        // Each frame to its end, as a buffer swap would have it.
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    const char* names[] = {"the show's frame", "the preview's frame",
                           "the preview's frame with the overlay"};
    state.SetLabel("scene " + std::to_string(scene) + ", " + names[int(host)] + ", " + packKind);
}

// A 4096 x 4096 picture at 24 bits, raw: a pattern in one of two colour casts, so that each reload
// changes the picture.
std::vector<uint8_t> largePicture(int cast) {
    constexpr int Side = 4096;
    std::vector<uint8_t> rgb(size_t(Side) * Side * 3);
    size_t i = 0;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const uint8_t v = uint8_t((x ^ y) & 0xFF);
            rgb[i++] = cast == 0 ? 255 : v;
            rgb[i++] = v;
            rgb[i++] = cast == 0 ? v : 255;
        }
    }
    return testsupport::makeTga(Side, Side, 24, 2, rgb);
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// How a changed picture comes in: not at all (the frames alone, for comparison), read and
// uploaded inside the frame that notices the change, or read on a worker and uploaded in bands.
enum class Reload { None, InTheFrame, OffTheFrameLoop };

// Playing scene 1 while the picture it shows is replaced by a 4096 x 4096 one, frames back to
// back as the preview draws them. An iteration is one reload, from the frame that notices the
// change to the first frame that draws the new picture, and its time is that span; without a
// reload, ten frames. The file is written a quarter of a second before it is noticed, as the
// preview looks at its files four times a second. Where the pack is the caller's own
// (SHOW_BENCH_DATA), a copy of it is changed, never the pack itself.
void BM_Reload(benchmark::State& state, Reload how) {
    prepare();
    testsupport::TempDir copy;
    std::filesystem::copy("data", copy.file("data"), std::filesystem::copy_options::recursive);
    testsupport::ScopedChdir inCopy(copy.path());
    LivePictures pictures;
    const uint32_t startMs = 8000;
    const int scene = sceneAt(startMs);
    const std::string file = scenePictureFiles(scene).at(0);
    const std::vector<uint8_t> versions[2] = {largePicture(0), largePicture(1)};
    ShowState show = seekShow(startMs, 60, setClock);
    uint32_t now = startMs;
    double longest = 0;
    double frames = 0;
    int version = 0;
    for (auto _ : state) {
        if (how != Reload::None) {
            // Saved by the editor, then noticed at the preview's next look at the files, a
            // quarter of a second later at most.
            testsupport::writeBytes(file, versions[version]);
            version = 1 - version;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        const auto reloadStart = std::chrono::steady_clock::now();
        bool requested = false;
        bool shown = false;
        for (int frame = 0; !shown; ++frame) {
            const auto frameStart = std::chrono::steady_clock::now();
            switch (how) {
            case Reload::None:
                shown = frame == 9;
                break;
            case Reload::InTheFrame:
                shown = pictures.reload(file);
                if (!shown) {
                    state.SkipWithError("the large picture did not load");
                    return;
                }
                break;
            case Reload::OffTheFrameLoop: {
                if (!requested) {
                    requested = pictures.reloadLater(file);
                }
                const std::vector<std::string> in = pictures.swapIn();
                shown = std::find(in.begin(), in.end(), file) != in.end();
                if (!pictures.busy() && !shown) {
                    state.SkipWithError("the large picture did not load");
                    return;
                }
                break;
            }
            }
            now = now + 16 > SceneEndTimes[scene] ? startMs : now + 16;
            if (now == startMs) {
                show = seekShow(now, 60, setClock);
            }
            advanceFrame(show, now, playNothing);
            drawPreviewFrame(show, Width, Height, nullptr, OverlayView{});
            glFinish();
            longest = std::max(longest, msSince(frameStart));
            ++frames;
        }
        state.SetIterationTime(msSince(reloadStart) / 1000.0);
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    const char* names[] = {"no reload, ten frames", "read and uploaded in the frame",
                           "read on a worker, uploaded in bands"};
    state.SetLabel(std::string(names[int(how)]) + ", " + file + " at 4096x4096, " + packKind);
}

} // namespace

BENCHMARK(BM_Seek)
    ->Args({160000, 60})
    ->Args({160000, 1000})
    ->Args({45000, 60})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SeekAndDraw)->Arg(160000)->Arg(45000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Scene 1 (one picture), scene 3 with both formations (649 quads), scene 14 (the composite).
BENCHMARK_CAPTURE(BM_Playing, show, Host::Show)
    ->Arg(8000)
    ->Arg(45000)
    ->Arg(124000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Playing, preview, Host::Preview)
    ->Arg(8000)
    ->Arg(45000)
    ->Arg(124000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Playing, preview_overlay, Host::PreviewWithOverlay)
    ->Arg(8000)
    ->Arg(45000)
    ->Arg(124000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

BENCHMARK_CAPTURE(BM_Reload, no_reload, Reload::None)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Reload, in_the_frame, Reload::InTheFrame)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Reload, off_the_frame_loop, Reload::OffTheFrameLoop)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

int main(int argc, char** argv) {
    // A benchmark, not the show: headless unless the caller chose a video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
