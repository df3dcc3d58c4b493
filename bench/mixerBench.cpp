// Mixing speed: 16 voices (some resampled) with volume ramps, 60 s of audio per run. The
// realTimeFactor counter is seconds of audio mixed per second of one core (target: 500 or more),
// timed by the CPU time of the mixing thread, which other programs' load on the machine does not
// stretch as it does the wall clock.
#include "benchKit.h"
#include "mixer/mixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double kSeconds = 60.0;
constexpr unsigned kVoices = 16;
constexpr unsigned kBlock = mixer::kDeviceBufferFrames;

std::unique_ptr<mixer::Wav> tone(double frequency, float rate) {
    std::vector<float> samples(static_cast<size_t>(rate)); // one second, looped
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * float(std::sin(2 * M_PI * frequency * i / rate));
    auto wav = std::make_unique<mixer::Wav>();
    wav->loadRawFloat(samples.data(), samples.size(), 1, rate);
    wav->setLooping(true);
    return wav;
}

void mixSixteenVoices(benchmark::State& state) {
    mixer::Engine engine;
    engine.init(mixer::kClipRoundoff, mixer::Backend::Offline);
    mixer::Bus bus;
    const mixer::Handle busVoice = engine.play(bus);
    const float rates[] = {44100.0f, 22050.0f, 11025.0f, 8000.0f};
    std::vector<std::unique_ptr<mixer::Wav>> sources;
    std::vector<mixer::Handle> voices;
    for (unsigned i = 0; i < kVoices - 1; ++i) { // the bus is the sixteenth voice
        sources.push_back(tone(200.0 + 50.0 * i, rates[i % 4]));
        voices.push_back(bus.play(*sources.back(), 0.5f));
    }
    std::vector<float> out(2 * kBlock);
    const unsigned blocks = static_cast<unsigned>(kSeconds * mixer::kSampleRate / kBlock);
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = bench::threadCpuSeconds();
        for (unsigned b = 0; b < blocks; ++b) {
            for (unsigned v = 0; v < voices.size(); ++v)
                engine.setVolume(voices[v], 0.2f + 0.6f * float((b + v) % 8) / 8.0f);
            engine.setVolume(busVoice, (b % 2) ? 0.9f : 1.0f);
            engine.mix(out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
        seconds += bench::threadCpuSeconds() - start;
    }
    const double factor = kSeconds * state.iterations() / seconds;
    state.counters["realTimeFactor"] = factor;
    bench::report({"mixer, 16 voices with volume ramps", bench::format("%.0fx real time", factor), "-", "-", ">= 500x real time",
                   bench::metText(factor >= 500)});
}

BENCHMARK(mixSixteenVoices)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
