// The painter's order of a full draw list: 50 actors of a crowded room, most of whose screen boxes
// touch, in orders per second; the allocations of the timed orders must be none.
#include "benchKit.h"
#include "render/cameras.h"
#include "render/drawOrder.h"
#include "render/render.h"
#include "world/world.h"

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Measures how fast orderDrawList sorts a full draw list and whether it allocates while doing so.
// placeCrowd fills the actor slots with boxes from a fixed seed, so runs compare the same crowd.
// The timed loop then orders that list over and over, and main reads the results from the two
// globals.
void placeCrowd() {
    bench::Lcg random{50};
    currentRoom = 0;
    for (int slot = 0; slot < kActorSlots; ++slot) {
        Actor& a = actors[slot];
        a = Actor{};
        a.worldObjectIndex = int16_t(slot);
        const int x = random.below(6000) - 3000, z = random.below(6000) + 1500, height = 300 + random.below(1500);
        a.zv = ZV{x, x + 100 + random.below(500), -height, 0, z, z + 100 + random.below(500)};
    }
    orientCamera(60, 100, 0);
    placeCamera(0, -2000, -1500);
    setProjectionParameters(160, 100, 1000, 300, 300);
}

double ordersPerSecond = 0, allocationsPerOrder = 0;

void orderFiftyEntries(benchmark::State& state) {
    placeCrowd();
    int32_t list[kActorSlots];
    for (int i = 0; i < kActorSlots; ++i)
        list[i] = i;
    long orders = 0;
    // Counted from here, so that placing the crowd and filling the list stay out of the figure.
    const uint64_t allocationsBefore = bench::allocationCount();
    const double start = bench::threadCpuSeconds();
    for (auto _ : state) {
        // The order is made in place in visibleActors, so the unsorted list is put back each time;
        // otherwise later passes would start from a sorted one. The copy is part of the measured
        // time.
        std::copy(list, list + kActorSlots, visibleActors);
        visibleActorCount = kActorSlots;
        orderDrawList();
        benchmark::DoNotOptimize(visibleActors[0]);
        ++orders;
    }
    const double seconds = bench::threadCpuSeconds() - start;
    ordersPerSecond = double(orders) / seconds;
    allocationsPerOrder = double(bench::allocationCount() - allocationsBefore) / double(orders ? orders : 1);
    state.SetItemsProcessed(orders);
    state.counters["allocations_per_order"] = allocationsPerOrder;
}

} // namespace

BENCHMARK(orderFiftyEntries)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        // The rate is still 0 when a filter left the benchmark out, and then no row is reported.
        if (ordersPerSecond > 0)
            bench::report({"Draw order of 50 entries",
                           bench::format("%.0f orders/s, %.2f allocations each", ordersPerSecond, allocationsPerOrder), "-", "-",
                           "no allocation per order", bench::metText(allocationsPerOrder == 0)});
    });
}
