// Decoding a camera's run-length masks at a camera change: three room views of eight masks each,
// every mask 80 rows of three spans over a 120-pixel-wide box (a busy camera of the later games).
// The figure is the time of one camera's decodes; the goal keeps it well inside one 60 Hz frame.
#include "benchKit.h"
#include "render/maskBitmap.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

constexpr int views = 3, masksPerView = 8;

std::vector<uint8_t> maskRecord(int x, int y) {
    std::vector<uint8_t> out;
    const auto put16 = [&out](int v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    for (int v : {x, y, x + 120, y + 79, 1, 80})
        put16(v);
    for (int row = 0; row < 80; ++row) {
        put16(3);
        for (int span = 0; span < 3; ++span) {
            out.push_back(uint8_t(5 + (row + span) % 7));
            out.push_back(uint8_t(20 + (row * 3 + span) % 15));
        }
    }
    return out;
}

std::vector<std::vector<uint8_t>> records;
double microsecondsPerCamera = 0;

void decodeOneCamerasMasks(benchmark::State& state) {
    records.clear();
    for (int i = 0; i < views * masksPerView; ++i)
        records.push_back(maskRecord(i * 8 % 200, i * 5 % 120));
    static MaskBitmap bitmaps[views * masksPerView];
    long cameras = 0;
    const double start = bench::threadCpuSeconds();
    for (auto _ : state) {
        for (size_t i = 0; i < records.size(); ++i)
            decodeMaskBitmap(bitmaps[i], records[i].data(), records[i].data() + records[i].size());
        benchmark::DoNotOptimize(bitmaps[0].pixels[12345]);
        ++cameras;
    }
    microsecondsPerCamera = (bench::threadCpuSeconds() - start) * 1e6 / double(cameras ? cameras : 1);
    state.counters["us_per_camera"] = microsecondsPerCamera;
}

} // namespace

BENCHMARK(decodeOneCamerasMasks)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        if (microsecondsPerCamera > 0)
            bench::report({"Camera masks, decodeMaskBitmap of 24 masks at a camera change",
                           bench::format("%.0f us per camera", microsecondsPerCamera), "-", "-",
                           "below 2000 us (an eighth of a frame)", bench::metText(microsecondsPerCamera < 2000)});
    });
}
