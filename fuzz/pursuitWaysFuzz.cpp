// The way map reader over any bytes taken as a floor's PURSUIT entry, then queries: four points
// from the first 16 bytes, and every pair among the centres of the first two areas and two points
// beside the first obstacle, each asked twice so that the kept corner nodes are used as well.
#include "world/world.h"
#include "world/pursuitWays.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

int16_t word(const uint8_t* p) { return int16_t(p[0] | p[1] << 8); }

void ask(int fromX, int fromZ, int toX, int toZ) {
    int nextX = 0, nextZ = 0;
    for (int again = 0; again < 2; ++again) {
        const int legs = findPursuitWay(fromX, fromZ, toX, toZ, nextX, nextZ);
        if (legs < 0 || legs > kMaxWayLegs)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 16)
        return 0;
    readPursuitWays(data + 16, size - 16, 0);
    ask(word(data), word(data + 2), word(data + 4), word(data + 6));
    ask(word(data + 8), word(data + 10), word(data + 12), word(data + 14));
    ask(word(data), word(data + 2), word(data + 12), word(data + 14));

    std::vector<std::pair<int, int>> points;
    for (size_t i = 0; i < pursuitAreas.size() && i < 2; ++i) {
        const WayBox& a = pursuitAreas[i];
        points.push_back({(a.x1 + a.x2) / 2, (a.z1 + a.z2) / 2});
    }
    for (size_t i = 0; i < pursuitObstacles.size() && i < 1; ++i) {
        const WayBox& b = pursuitObstacles[i];
        points.push_back({b.x1 - 10, b.z1 - 10});
        points.push_back({b.x2 + 10, b.z2 + 10});
    }
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = 0; j < points.size(); ++j)
            if (i != j)
                ask(points[i].first, points[i].second, points[j].first, points[j].second);
    findPursuitArea(word(data), word(data + 2));
    return 0;
}
