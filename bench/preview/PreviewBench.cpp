// What show-preview costs. Seeking: the state at a clock value rebuilt along the frame plan
// without drawing (what every seek, step and pause does), alone and with the frame drawn after
// it. Playing: frames per second of the preview's frame (the show's advance, its picture and, when
// shown, the overlay with the clock's text set anew every frame) beside the show's own frame for
// the same scenes, each frame finished, at 1280x720 in a hidden window.
//
// The pictures come from the default pack (show-assets generate) when that tool is built, from
// SHOW_BENCH_DATA=DIR (a folder holding data/) when set, else from the small test pack.
#include "Overlay.h"
#include "PreviewFrame.h"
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

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;

std::string packKind;
int cuesDiverted = 0;

// The pack, the window, the pictures; cues noted, not played, as the preview does.
void prepare() {
    if (!packKind.empty()) {
        return;
    }
    packKind = benchsupport::enterBenchPack();
    setStreamDiversion([](const char*) { ++cuesDiverted; });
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
        seekShow(target, fps, setClock);
    }
    state.counters["frames_advanced"] = double(firstFrameAtOrAfter(target, fps) + 1);
    state.SetLabel("to " + std::to_string(target) + " ms along " + std::to_string(fps) + " fps");
}

void BM_SeekAndDraw(benchmark::State& state) {
    prepare();
    const uint32_t target = uint32_t(state.range(0));
    for (auto _ : state) {
        seekShow(target, 60, setClock);
        drawPreviewFrame(target, Width, Height, nullptr, OverlayView{});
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
    seekShow(startMs, 60, setClock);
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
            seekShow(now, 60, setClock);
            state.ResumeTiming();
        }
        showTimeMs = now;
        if (host == Host::Show) {
            renderFrame(now);
        } else {
            advanceFrame(now);
            view.clockMs = now;
            drawPreviewFrame(now, Width, Height,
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

int main(int argc, char** argv) {
    // A benchmark, not the show: headless unless the caller chose a video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
