// The imploded-entry decoder against Info-ZIP's own (`unzip -p`) on the same 8 MB stream.
// Prints the ratio of unzip's time to ours: above 1 means ours is faster.
#include "data/data.h"
#include "data/implodeDecoder.h"
#include "support/implodeEncoder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kStreamSize = 8 << 20;
constexpr uint8_t kInfo = 6; // 8 KB dictionary and literal tree, as in the games' archives

// Text-like data with a fifth of noise: matches of every length and distance, and literals.
std::vector<uint8_t> makeData() {
    static const char* words[] = {"room ", "camera ", "actor ", "the ", "floor ", "life ", "track ",
                                  "body\n", "zone ", "mask ", "object ", "sample "};
    std::mt19937 rng(2024);
    std::vector<uint8_t> out;
    out.reserve(kStreamSize);
    while (out.size() < kStreamSize) {
        if (rng() % 5 == 0) {
            for (int k = 0; k < 8 && out.size() < kStreamSize; ++k)
                out.push_back(uint8_t(rng()));
        } else {
            for (const char* w = words[rng() % 12]; *w && out.size() < kStreamSize; ++w)
                out.push_back(uint8_t(*w));
        }
    }
    return out;
}

struct Fixture {
    std::vector<uint8_t> data = makeData();
    std::vector<uint8_t> packed = implode(data, kInfo);
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "implodeBench";
    std::string zipPath;

    Fixture() {
        std::filesystem::create_directories(folder);
        zipPath = (folder / "stream.zip").string();
        const std::vector<uint8_t> zip = zipWithImplodedEntry("stream.bin", packed, data, kInfo);
        std::ofstream(zipPath, std::ios::binary).write(reinterpret_cast<const char*>(zip.data()), std::streamsize(zip.size()));
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    bool explodeOnce(std::vector<uint8_t>& out) const {
        return explodePakEntry(packed.data(), out.data(), uint32_t(packed.size()), uint32_t(out.size()), kInfo);
    }
    bool unzipOnce() const { return std::system(("unzip -p -qq " + zipPath + " stream.bin > /dev/null").c_str()) == 0; }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ExplodePakEntry(benchmark::State& state) {
    std::vector<uint8_t> out(kStreamSize);
    for (auto _ : state) {
        fixture().explodeOnce(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamSize));
}
BENCHMARK(BM_ExplodePakEntry)->Unit(benchmark::kMillisecond);

void BM_UnzipPipe(benchmark::State& state) {
    for (auto _ : state)
        fixture().unzipOnce();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamSize));
}
BENCHMARK(BM_UnzipPipe)->Unit(benchmark::kMillisecond)->UseRealTime();

template <typename F>
double bestSeconds(F&& f, int runs) {
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture& f = fixture();
    std::vector<uint8_t> out(kStreamSize);
    if (!f.explodeOnce(out) || out != f.data) {
        std::printf("implodeBench: the decoder does not give back the stream\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    const double ours = bestSeconds([&] { f.explodeOnce(out); }, 7);
    double theirs = 0;
    if (f.unzipOnce())
        theirs = bestSeconds([&] { f.unzipOnce(); }, 7);
    std::printf("implode decoder, %zu bytes (%zu packed): ours %.1f ms, unzip -p %.1f ms", kStreamSize, f.packed.size(),
                ours * 1e3, theirs * 1e3);
    if (theirs > 0)
        std::printf(", ratio unzip/ours %.2f (target >= 1)\n", theirs / ours);
    else
        std::printf(", unzip did not run\n");
    benchmark::Shutdown();
    return 0;
}
