// show-assets import resamples a sound at another rate to 44.1 kHz with libsamplerate. Its three
// sinc converters side by side on 20 s of 48 kHz stereo (the usual other rate): the speed, as
// seconds of sound per second of processor time, and after the runs their accuracy: how far a
// resampled tone lies from the exact tone at 44.1 kHz (signal to error, dB) at 1 kHz and 15 kHz,
// the level left of a 20 kHz tone (the top of the band people hear), and of a 23 kHz tone, which
// 44.1 kHz cannot hold and must be filtered away rather than folded down to 21.1 kHz.
#include "SoundImport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using art::Resampler;

constexpr int From = 48000;
constexpr int To = 44100;
constexpr double Pi = 3.14159265358979323846;

std::vector<float> tone(double hz, int rate, double seconds, int channels) {
    const long frames = long(seconds * rate);
    std::vector<float> out(size_t(frames) * size_t(channels));
    for (long i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            out[size_t(i) * size_t(channels) + size_t(c)] =
                float(0.5 * std::sin(2 * Pi * hz * double(i) / rate));
        }
    }
    return out;
}

// Music-like: a chord of tones, and a little noise.
std::vector<float> chord(double seconds) {
    std::vector<float> out = tone(220, From, seconds, 2);
    const std::vector<float> high = tone(3520, From, seconds, 2);
    uint32_t state = 22222;
    for (size_t i = 0; i < out.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        out[i] = 0.6f * out[i] + 0.3f * high[i] + 0.05f * (float(state >> 8) / 16777216.0f - 0.5f);
    }
    return out;
}

void Resample(benchmark::State& state, Resampler resampler) {
    constexpr double Seconds = 20;
    const std::vector<float> input = chord(Seconds);
    for (auto _ : state) {
        std::vector<float> out = art::resampleAudio(input, 2, From, To, resampler);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["sound_s_per_s"] =
        benchmark::Counter(Seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(Resample, best, Resampler::SincBest)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Resample, medium, Resampler::SincMedium)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Resample, fastest, Resampler::SincFastest)->Unit(benchmark::kMillisecond);

// Over the middle second, away from the ends: signal to error against the exact tone, in dB.
double signalToError(Resampler resampler, double hz) {
    const std::vector<float> out = art::resampleAudio(tone(hz, From, 3, 1), 1, From, To, resampler);
    const std::vector<float> exact = tone(hz, To, 3, 1);
    double signal = 0, error = 0;
    for (long i = To; i < 2 * To; ++i) {
        signal += double(exact[size_t(i)]) * exact[size_t(i)];
        error += (double(out[size_t(i)]) - exact[size_t(i)]) *
                 (double(out[size_t(i)]) - exact[size_t(i)]);
    }
    return 10 * std::log10(signal / error);
}

// What is left of a tone, in dB of its level, over the middle second.
double levelLeft(Resampler resampler, double hz) {
    const std::vector<float> in = tone(hz, From, 3, 1);
    const std::vector<float> out = art::resampleAudio(in, 1, From, To, resampler);
    double before = 0, after = 0;
    for (long i = From; i < 2 * From; ++i) {
        before += double(in[size_t(i)]) * in[size_t(i)];
    }
    for (long i = To; i < 2 * To; ++i) {
        after += double(out[size_t(i)]) * out[size_t(i)];
    }
    return 10 * std::log10((after / To) / (before / From));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "\n48 kHz to 44.1 kHz     signal/error 1 kHz   15 kHz   level left 20 kHz   23 kHz\n");
    const struct {
        const char* name;
        Resampler resampler;
    } converters[] = {{"sinc best", Resampler::SincBest},
                      {"sinc medium", Resampler::SincMedium},
                      {"sinc fastest", Resampler::SincFastest}};
    for (const auto& c : converters) {
        std::printf("%-22s %12.1f dB %8.1f dB %14.1f dB %8.1f dB%s\n", c.name,
                    signalToError(c.resampler, 1000), signalToError(c.resampler, 15000),
                    levelLeft(c.resampler, 20000), levelLeft(c.resampler, 23000),
                    c.resampler == art::ImportResampler ? "   (import's)" : "");
    }
    return 0;
}
