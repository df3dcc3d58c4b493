// Custom pictures: decoding a 1920 x 1080 PNG replacement (ffmpeg's testsrc2 picture) as a decode
// job does, against ffmpeg decoding the same file 20 times in one run (`-loop 1`, one thread, CPU
// seconds per picture, its start-up included); and a cache hit, what the game thread pays for a
// replacement decoded ahead. Rounds alternate the two sides; the median of their ratios is printed.
#include "benchKit.h"
#include "options/customPictureFiles.h"

#include "data/data.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path folder = fs::temp_directory_path() / ("zembra-pictures-bench-" + std::to_string(getpid()));
const std::string picturePath = (folder / "CAMERA07_003.png").string();
std::vector<double> oursSeconds, peerSeconds;
double hitNanoseconds = 0;

bool makePicture() {
    fs::create_directories(folder);
    return bench::runProcess({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080", "-frames:v", "1",
                              picturePath})
        .ok;
}

CustomFile pictureFile() {
    CustomFile file;
    file.found = true;
    file.path = picturePath;
    return file;
}

void decodeFullHdPng(benchmark::State& state) {
    if (!makePicture()) {
        state.SkipWithError("ffmpeg could not write the picture");
        return;
    }
    constexpr int peerPictures = 20;
    for (auto _ : state) {
        const double start = bench::threadCpuSeconds();
        int width = 0, height = 0;
        uint8_t* pixels = loadCustomFilePixels(pictureFile(), &width, &height, 4);
        oursSeconds.push_back(bench::threadCpuSeconds() - start);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
        const bench::ProcessCost peer = bench::runProcess({"ffmpeg", "-v", "error", "-threads", "1", "-loop", "1", "-framerate", "20",
                                                           "-t", "1", "-i", picturePath, "-pix_fmt", "rgba", "-f", "null", "-"});
        if (peer.ok)
            peerSeconds.push_back(peer.cpuSeconds / peerPictures);
    }
    state.counters["ms_ours"] = bench::medianOf(oursSeconds) * 1e3;
}

void cacheHit(benchmark::State& state) {
    if (!makePicture()) {
        state.SkipWithError("ffmpeg could not write the picture");
        return;
    }
    const CustomFile file = pictureFile();
    requestDecode(file, 4); // decoded at once: the job system does not run here
    long hits = 0;
    const double start = bench::threadCpuSeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(requestDecode(file, 4));
        ++hits;
    }
    hitNanoseconds = (bench::threadCpuSeconds() - start) * 1e9 / double(hits ? hits : 1);
    state.counters["ns_per_hit"] = hitNanoseconds;
    decodedPictures.clear();
    decodedAheadKeys.clear();
}

} // namespace

BENCHMARK(decodeFullHdPng)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(cacheHit)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        const double ours = bench::medianOf(oursSeconds), peer = bench::medianOf(peerSeconds);
        if (ours > 0)
            bench::reportComparison({"Custom pictures, a 1920 x 1080 PNG decoded (loadCustomFilePixels)",
                                     bench::format("%.1f ms", ours * 1e3), "not run", "-", "at most 1.5 x ffmpeg's time per picture", "-"},
                                    bench::medianRatio(oursSeconds, peerSeconds), 1.5, bench::format("%.1f ms", ours * 1e3),
                                    bench::format("ffmpeg %.1f ms", peer * 1e3));
        if (hitNanoseconds > 0)
            bench::report({"Custom pictures, a cache hit (requestDecode of a decoded picture)",
                           bench::format("%.0f ns", hitNanoseconds), "-", "-", "below 2000 ns",
                           bench::metText(hitNanoseconds < 2000)});
    });
}
