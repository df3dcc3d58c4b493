// Reading a 50 MB file out of an ISO image: the CD image reader against isoinfo -x of the same
// file; prints how many times slower the reader is (below 1 means faster).
#include "data/data.h"
#include "data/cdImage.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path benchFolder;
double readerSeconds = 0, readerRuns = 0, isoinfoSeconds = 0, isoinfoRuns = 0;

const fs::path& bigIso() {
    static const fs::path iso = [] {
        benchFolder = fs::temp_directory_path() / ("zembra-cdImageBench-" + std::to_string(getpid()));
        fs::create_directories(benchFolder / "tree" / "GAME");
        std::vector<char> bytes(50u << 20);
        uint32_t state = 12345;
        for (char& b : bytes) {
            state = state * 1664525u + 1013904223u;
            b = char(state >> 24);
        }
        std::ofstream(benchFolder / "tree" / "GAME" / "BIG.DAT", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        const fs::path out = benchFolder / "big.iso";
        const std::string command = "genisoimage -quiet -o '" + out.string() + "' '" + (benchFolder / "tree").string() + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "genisoimage failed\n");
        fs::remove_all(benchFolder / "tree");
        return out;
    }();
    return iso;
}

void readFromIso(benchmark::State& state) {
    CdImage image;
    if (!image.open(bigIso(), {})) {
        state.SkipWithError("no image");
        return;
    }
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!image.readFile("GAME", "BIG.DAT", bytes))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data());
        readerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++readerRuns;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void isoinfoExtract(benchmark::State& state) {
    const std::string command = "isoinfo -i '" + bigIso().string() + "' -x '/GAME/BIG.DAT;1' > /dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("isoinfo failed");
        isoinfoSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++isoinfoRuns;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (50 << 20));
}

BENCHMARK(readFromIso)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(isoinfoExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (readerRuns > 0 && isoinfoRuns > 0)
        std::printf("cdImage 50 MB read / isoinfo -x: %.2f (target: 1.00 or below)\n",
                    (readerSeconds / readerRuns) / (isoinfoSeconds / isoinfoRuns));
    std::error_code ignored;
    fs::remove_all(benchFolder, ignored);
    return 0;
}
