// Voice-over and CD audio speed: a book page of 100 VOC voices decoded and joined (pages per
// second), and a CD image track mixed from its file until its end (target: 500x real time or more).
#include "audio/audio.h"
#include "audio/bookPageVoices.h"
#include "audio/cdTrackSource.h"
#include "audio/narratorVoices.h"
#include "benchKit.h"
#include "mixer/mixer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder of the benchmark's files, removed with the static at exit (a handler registered while
// the static was made would run after its path is gone).
struct BenchFolder {
    fs::path path = fs::temp_directory_path() / ("zembra-voiceAudioBench-" + std::to_string(::getpid()));
    BenchFolder() { fs::create_directories(path); }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& benchFolder() {
    static const BenchFolder folder;
    return folder.path;
}

// A VOC file: one 8-bit block at a rate byte, a second of a tone.
void writeVoc(const fs::path& path, int rate, double frequency) {
    const int count = rate;
    std::vector<uint8_t> v(26, 0);
    std::memcpy(v.data(), "Creative Voice File\x1A", 20);
    v[20] = 26;
    v[22] = 0x0A;
    v[23] = 0x01;
    v[24] = 0x29;
    v[25] = 0x11;
    const uint32_t length = uint32_t(count + 2);
    v.insert(v.end(), {1, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(256 - 1000000 / rate), 0});
    for (int i = 0; i < count; ++i)
        v.push_back(uint8_t(128 + 90 * std::sin(2 * M_PI * frequency * i / rate)));
    v.push_back(0);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size()));
}

void decodeHundredVoicePage(benchmark::State& state) {
    const fs::path set = benchFolder() / "Voices" / "Bench";
    fs::create_directories(set);
    for (int i = 0; i < 100; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%06d.voc", i == 0 ? 0 : 30000 + i);
        writeVoc(set / name, i % 2 ? 11111 : 22222, 440); // every second voice resampled
    }
    writeVoc(set / "030000.voc", 22222, 440);
    NarratorVoices voices;
    voices.open(set);
    int pages = 0;
    const double start = bench::wallSeconds();
    for (auto _ : state) {
        size_t size = 0;
        uint8_t* wave = decodeVocPage(&voices, 30000, 100, &size);
        benchmark::DoNotOptimize(wave);
        std::free(wave);
        ++pages;
    }
    const double perSecond = pages / (bench::wallSeconds() - start);
    state.counters["pagesPerSecond"] = perSecond;
    bench::report({"decodeVocPage, 100 voices of 1 s", bench::format("%.1f pages/s", perSecond), "-", "-", "-", "-"});
}

void mixCdTrackFromItsFile(benchmark::State& state) {
    constexpr double kSeconds = 60.0;
    const fs::path image = benchFolder() / "track.bin";
    {
        std::vector<int16_t> frames(size_t(kSeconds * 44100) * 2);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = int16_t(8000 * std::sin(double(i / 2) * 0.05));
        std::ofstream(image, std::ios::binary)
            .write(reinterpret_cast<const char*>(frames.data()), std::streamsize(frames.size() * 2));
    }
    mixer::Engine engine;
    engine.init(mixer::kClipRoundoff, mixer::Backend::Offline);
    std::vector<float> out(2 * mixer::kDeviceBufferFrames);
    double seconds = 0;
    for (auto _ : state) {
        CdTrackSource source(image, 0, int64_t(kSeconds * 44100) * 4); // read ahead by its thread
        const auto start = std::chrono::steady_clock::now();
        const mixer::Handle voice = engine.play(source);
        while (engine.isValidVoiceHandle(voice))
            engine.mix(out.data(), mixer::kDeviceBufferFrames);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double factor = kSeconds * double(state.iterations()) / seconds;
    state.counters["realTimeFactor"] = factor;
    bench::report({"CD image track mixed to its end", bench::format("%.0fx real time", factor), "-", "-", ">= 500x real time",
                   bench::metText(factor >= 500)});
}

BENCHMARK(decodeHundredVoicePage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(mixCdTrackFromItsFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
