// Pursuit way queries of the fifth game on a floor-sized map (30 obstacles, two halves joined
// through a middle strip), in queries per second: a chaser that steps toward its target within one
// pair of areas (corner nodes kept, only the end points' links recomputed), and one whose pair of
// areas changes at every query (nodes and every link rebuilt). Each also counts the allocations of
// its timed queries, which must be none.
#include "benchKit.h"
#include "support/wayMapWriter.h"
#include "world/world.h"
#include "world/pursuitWays.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

void loadBenchMap() {
    bench::Lcg random{7};
    WayMapSpec map;
    map.areas = {{0, 0, 1400, 3000}, {1600, 0, 3000, 3000}, {1300, 0, 1700, 3000}};
    map.links[0][1] = map.links[1][0] = 3;
    for (int k = 0; k < 30; ++k) {
        const int x = random.below(2800), z = random.below(2800);
        map.obstacles.push_back(
            {int16_t(x), int16_t(z), int16_t(x + 20 + random.below(250)), int16_t(z + 20 + random.below(250))});
    }
    const std::vector<uint8_t> entry = wayMapEntry(map);
    readPursuitWays(entry.data(), entry.size(), 0);
}

// Points of a chaser's walk and of its target's, fixed before the timing.
std::vector<int> walk(int count, uint32_t seed) {
    bench::Lcg random{seed};
    std::vector<int> points;
    for (int i = 0; i < count; ++i) {
        points.push_back(random.below(3000));
        points.push_back(random.below(3000));
    }
    return points;
}

double queriesPerSecond[2];
double allocationsPerQuery[2];

void runQueries(benchmark::State& state, bool samePair) {
    loadBenchMap();
    const std::vector<int> points = walk(256, 11);
    int nextX = 0, nextZ = 0;
    long legs = 0, queries = 0;
    const uint64_t allocationsBefore = bench::allocationCount();
    const double start = bench::threadCpuSeconds();
    for (auto _ : state) {
        for (size_t i = 0; i + 1 < points.size(); i += 2) {
            // Within one pair: chaser and target both in the left half. Else the target crosses
            // from half to half at each query.
            const int fromX = points[i] % 1300, fromZ = points[i + 1];
            const int toX = samePair ? (points[i] + 500) % 1300 : (i / 2 % 2 ? 1700 + points[i] % 1300 : points[i] % 1300);
            legs += findPursuitWay(fromX, fromZ, toX, points[(i + 3) % points.size()], nextX, nextZ);
            ++queries;
        }
    }
    const double seconds = bench::threadCpuSeconds() - start;
    const int row = samePair ? 0 : 1;
    queriesPerSecond[row] = double(queries) / seconds;
    allocationsPerQuery[row] = double(bench::allocationCount() - allocationsBefore) / double(queries ? queries : 1);
    benchmark::DoNotOptimize(legs);
    state.SetItemsProcessed(queries);
    state.counters["allocations_per_query"] = allocationsPerQuery[row];
    state.counters["legs_per_query"] = double(legs) / double(queries ? queries : 1);
}

void queriesWithinOnePairOfAreas(benchmark::State& state) { runQueries(state, true); }
void queriesAcrossPairsOfAreas(benchmark::State& state) { runQueries(state, false); }

} // namespace

BENCHMARK(queriesWithinOnePairOfAreas)->Unit(benchmark::kMicrosecond);
BENCHMARK(queriesAcrossPairsOfAreas)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        const char* names[2] = {"Pursuit ways, queries within one pair of areas", "Pursuit ways, queries across pairs of areas"};
        for (int row = 0; row < 2; ++row)
            if (queriesPerSecond[row] > 0)
                bench::report(
                    {names[row],
                     bench::format("%.0f queries/s, %.2f allocations each", queriesPerSecond[row], allocationsPerQuery[row]), "-",
                     "-", "no allocation per query", bench::metText(allocationsPerQuery[row] == 0)});
    });
}
