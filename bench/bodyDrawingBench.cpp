// Drawing a body of 400 points and 500 primitives (faces of every fill, lines, discs) into the back
// end's batches on the null back end, 50 bodies a frame, in bodies per second, and the allocations
// made per body once running (the goal is none).
#include "benchKit.h"
#include "data/bodyRecords.h"
#include "data/data.h"
#include "gpu/gpu.h"
#include "render/render.h"
#include "support/bodyAnimationWriter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Builds a synthetic body, encodes it to bytes, parses it back and draws it over and over at
// changing angles, so that only the processor's share of drawing is timed. One lambda serves both
// the warm-up and the measured loop and closes a frame after every 50 bodies, so the frame's cost
// is spread over the bodies. The results stay in file-level variables for main to report.
constexpr int kGrid = 20; // 20 x 20 points
constexpr int kBodiesPerFrame = 50;
double bodiesPerSecond = 0;
double allocationsPerBody = -1;

// A rippled sheet: 361 cells, of which 300 are faces; 100 lines along its rows; 100 discs.
std::unique_ptr<Body> rippledSheet() {
    FixtureBody sheet;
    // Points the fixture might start with would shift the indices that at() computes.
    sheet.points.clear();
    for (int z = 0; z < kGrid; ++z)
        for (int x = 0; x < kGrid; ++x)
            sheet.points.push_back(
                {int16_t(x * 40 - 400), int16_t(60 * std::sin(x * 0.7) * std::cos(z * 0.5)), int16_t(z * 40 - 400)});
    // Matches the order in which the points were pushed, row by row: point (3, 2) is number 43.
    const auto at = [](int x, int z) { return uint16_t(z * kGrid + x); };
    const uint8_t materials[] = {0, 1, 3, 4, 5, 6, 2};
    // Cells run 19 to a row, as 20 points enclose 19 cells. The last, cell 299, is x = 14, z = 15,
    // so its far corners are still inside the grid. The corners go round the cell: cell 20 uses
    // points 21, 22, 42, 41.
    for (int cell = 0; cell < 300; ++cell) {
        const int x = cell % (kGrid - 1), z = cell / (kGrid - 1);
        sheet.primitives.push_back({1,
                                    materials[cell % 7],
                                    uint8_t(0x20 + cell % 200),
                                    0,
                                    {at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1)},
                                    {}});
    }
    // The highest point used is 298, within the 400.
    for (int line = 0; line < 100; ++line)
        sheet.primitives.push_back({0, 0, 0xF4, 0, {uint16_t(line * 3), uint16_t(line * 3 + 1)}, {}});
    const uint8_t discKinds[] = {3, 2, 6, 7};
    for (int disc = 0; disc < 100; ++disc)
        sheet.primitives.push_back({discKinds[disc % 4], 3, 0xC4, 30, {uint16_t(disc * 4)}, {}});
    const std::vector<uint8_t> bytes = bodyEntryBytes(sheet);
    return parseBody(bytes.data(), bytes.size(), VELD1);
}

void drawBodyOf500Primitives(benchmark::State& state) {
    gpu::Init settings;
    settings.type = gpu::RendererType::Noop;
    if (!gpu::init(settings)) {
        state.SkipWithError("the null back end did not start");
        return;
    }
    gameId = VELD1;
    orientCamera(60, 100, 0);
    placeCamera(0, 0, 0);
    setProjectionParameters(160, 100, 2000, 300, 300);
    std::unique_ptr<Body> body = rippledSheet();
    // This first draw doubles as a check: a result other than 0 ends the benchmark before anything
    // is timed. The camera and projection are set before it.
    if (!body || drawBodyModel(0, 0, 0, 0, 0, 0, body.get()) != 0) {
        state.SkipWithError("the body was not drawn");
        return;
    }
    // Counts on from the warm-up into the measured loop. The 200 warm-up bodies end on a frame
    // boundary, so the first measured body starts a new frame.
    int drawn = 0;
    const auto drawOne = [&] {
        drawBodyModel(0, 0, 0, 0, drawn * 13, 0, body.get());
        if (++drawn % kBodiesPerFrame == 0)
            gpu::frame();
    };
    for (int i = 0; i < 4 * kBodiesPerFrame; ++i) // batches, frames and caches reach their size
        drawOne();
    const uint64_t allocationsBefore = bench::allocationCount();
    uint64_t bodies = 0;
    const double start = bench::threadCpuSeconds();
    for (auto _ : state) {
        drawOne();
        ++bodies;
    }
    const double seconds = bench::threadCpuSeconds() - start;
    allocationsPerBody = double(bench::allocationCount() - allocationsBefore) / double(bodies ? bodies : 1);
    bodiesPerSecond = double(bodies) / (seconds > 0 ? seconds : 1);
    state.SetItemsProcessed(int64_t(bodies));
    state.counters["allocations_per_body"] = allocationsPerBody;
    // The unique_ptr keeps ownership and still deletes the object when the function returns.
    destroyBody(body.get());
    gpu::shutdown();
}

} // namespace

BENCHMARK(drawBodyOf500Primitives)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        // The limit leaves room for rare allocations: two in each frame of 50 bodies make 0.04 and
        // pass, three make 0.06 and fail.
        if (bodiesPerSecond > 0)
            bench::report({"Body drawing, 500 primitives, null back end",
                           bench::format("%.0f bodies/s, %.2f allocations/body", bodiesPerSecond, allocationsPerBody), "-", "-",
                           "no allocation per body", bench::metText(allocationsPerBody < 0.05)});
    });
}
