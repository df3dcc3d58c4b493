// The fifth game's pursuit ways: the way map read from PURSUIT.PAK (and damaged entries refused),
// the corner nodes, links and their lengths, the node cache, and the ways found on generated maps
// checked by python3: legs clear of the obstacles and at most 3000 long, lengths against
// math.isqrt, and each way against Dijkstra's shortest way on the same graph.
#include "worldFixture.h"
#include "support/missingTools.h"
#include "support/wayMapWriter.h"
#include "world/pursuitWays.h"

#include <sstream>

namespace {

// Writes PURSUIT.PAK with the entries given (entry number = floor) and loads the floor's map.
std::string loadWays(const WorldFolder& world, const std::vector<std::vector<uint8_t>>& entries, int floor = 0) {
    PakWriter pak;
    for (const auto& entry : entries)
        pak.addStored(entry);
    world.folder.writePak("PURSUIT", pak);
    // The log is returned so that a test can check for warnings, or for their absence.
    return captureLog([&] { loadPursuitWays(floor); });
}

// A single map becomes entry 0, so it is always loaded as floor 0.
std::string loadWays(const WorldFolder& world, const WayMapSpec& map) { return loadWays(world, {wayMapEntry(map)}); }

// One area over the whole playground, so that every corner may be used.
WayMapSpec openMap() {
    WayMapSpec map;
    map.areas = {{-4000, -4000, 4000, 4000}};
    return map;
}

// The result of one query: the number of legs, where 0 means no way, and the point to walk to
// first.
struct Way {
    int legs = 0;
    int nextX = 12345, nextZ = 12345; // untouched when no way is found
};

Way wayBetween(int fromX, int fromZ, int toX, int toZ) {
    Way way;
    way.legs = findPursuitWay(fromX, fromZ, toX, toZ, way.nextX, way.nextZ);
    return way;
}

// The floor number follows this text in the log, so the cases match on the part before it.
constexpr const char* kNoWays = "[MAIN] Orvane: no ways for the chasers of floor ";
constexpr const char* kShorter = "are shorter than they say";

} // namespace

TEST(PursuitWays, ReadsTheMapAsStored) {
    WorldFolder world(ORVANE);
    WayMapSpec map;
    // Each box is widened by 2 before its z values are put in order. The second has z 90 and 60,
    // which become 88 and 62 and are then swapped to 62 and 88. Swapping first would give 58 and
    // 92. Its x values stay reversed, as 98 and 52.
    map.obstacles = {{10, 20, 30, 40}, {100, 90, 50, 60}}; // the second: x taken as it is, z swapped
    map.areas = {{0, 0, 500, 500}, {-10, -20, 5, 6}};
    // Table entries count areas from 1, so 2 names the second area. The -3 checks that the sign
    // survives reading.
    map.links[0][1] = 2;
    map.links[1][0] = -3;
    // A fixed point takes 5 bytes: two 16-bit coordinates and a single byte for the tag. A tag of
    // 200 shows that this byte is read as unsigned.
    map.fixedPoints = {{7, 8, 9}, {-1, -2, 200}};
    const std::vector<uint8_t> entry = wayMapEntry(map);
    // The fixed part is 268 bytes. Two obstacles and two areas at 10 bytes each and two points at
    // 5 bring it to 318.
    ASSERT_EQ(entry.size(), 268u + 10 * 2 + 10 * 2 + 5 * 2); // exactly as long as its counts ask
    // Entry 0 is too short to be a map, so a silent load proves that floor 1 reads entry 1.
    EXPECT_EQ(countOf(loadWays(world, {{1, 2, 3}, entry}, 1), "[MAIN]"), 0);

    ASSERT_EQ(pursuitObstacles.size(), 2u);
    const WayBox& a = pursuitObstacles[0];
    const WayBox& b = pursuitObstacles[1];
    EXPECT_EQ(std::make_tuple(a.x1, a.z1, a.x2, a.z2), std::make_tuple(8, 18, 32, 42));
    EXPECT_EQ(std::make_tuple(b.x1, b.z1, b.x2, b.z2), std::make_tuple(98, 62, 52, 88));
    ASSERT_EQ(pursuitAreas.size(), 2u);
    EXPECT_EQ(std::make_tuple(pursuitAreas[1].x1, pursuitAreas[1].z1, pursuitAreas[1].x2, pursuitAreas[1].z2),
              std::make_tuple(-10, -20, 5, 6));
    EXPECT_EQ(areaLinkTable[0][1], 2);
    EXPECT_EQ(areaLinkTable[1][0], -3);
    ASSERT_EQ(fixedWayPoints.size(), 2u);
    EXPECT_EQ(std::make_tuple(fixedWayPoints[1].x, fixedWayPoints[1].z, fixedWayPoints[1].tag), std::make_tuple(-1, -2, 200));

    // Areas: the first holding the point, bounds included.
    EXPECT_EQ(findPursuitArea(0, 0), 0);
    EXPECT_EQ(findPursuitArea(500, 500), 0);
    EXPECT_EQ(findPursuitArea(-10, 6), 1);
    EXPECT_EQ(findPursuitArea(501, 0), -1);
}

TEST(PursuitWays, DamagedEntriesLeaveNoMapAndNoWay) {
    WorldFolder world(ORVANE);
    WayMapSpec good = openMap();
    good.obstacles = {{-20, -50, 20, 50}};
    const std::vector<uint8_t> goodEntry = wayMapEntry(good);
    // The obstacle count is the first 32-bit value of the entry. Changing it alone leaves the data
    // at its old length, so the count and the size disagree.
    auto withCount = [&](uint32_t obstacles) {
        std::vector<uint8_t> v = goodEntry;
        set32(v, 0, obstacles);
        return v;
    };
    std::vector<uint8_t> oneShort = goodEntry;
    oneShort.pop_back();
    WayMapSpec crowded = openMap();
    // One obstacle above the limit, with all its data present, so the length check passes and the
    // limit itself has to refuse the map.
    crowded.obstacles.assign(kMaxPursuitObstacles + 1, {0, 0, 1, 1});

    struct Case {
        const char* name;
        // Kept as a function so that the damage is written after the good map has been loaded, not
        // while the table is built.
        std::function<void()> write; // writes PURSUIT.PAK
        int floor;
        const char* line;
    };
    auto pakOf = [&](std::vector<std::vector<uint8_t>> entries) {
        // The entries are captured by value because the parameter is gone once pakOf returns. The
        // world outlives the cases, so a reference is enough for it.
        return [&world, entries] {
            PakWriter pak;
            for (const auto& e : entries)
                pak.addStored(e);
            world.folder.writePak("PURSUIT", pak);
        };
    };
    // For the wrapping count, 429496730 times 10 is 4294967300, which is 4 in 32 bits. A size
    // check done in 32 bits would accept it and then read far past the entry.
    const Case cases[] = {
        {"no archive", [&] { std::filesystem::remove(world.folder.file("PURSUIT.PAK")); }, 0, kNoWays},
        {"an archive without entries", pakOf({}), 0, kNoWays},
        {"an entry of 12 bytes", pakOf({std::vector<uint8_t>(goodEntry.begin(), goodEntry.begin() + 12)}), 0, kNoWays},
        {"an entry whose header states more bytes than the file",
         [&] {
             PakWriter pak;
             PakWriterEntry beyond;
             beyond.data = goodEntry;
             // The data stays whole and only the stated size is wrong, so the entry appears to run
             // beyond the end of the archive.
             beyond.packedSize = 0x100000;
             pak.add(beyond);
             world.folder.writePak("PURSUIT", pak);
         },
         0, kNoWays},
        // What does not decode reads as zeros: a map of no obstacles and no areas.
        {"an entry that does not decode",
         [&] {
             PakWriter pak;
             PakWriterEntry garbage;
             garbage.data = {0xFF, 0xFF, 0xFF, 0xFF};
             garbage.method = 4;
             // 400 bytes cover the 268-byte fixed part, so every count reads as zero and the load
             // itself has nothing to complain about.
             garbage.unpackedSize = 400;
             pak.add(garbage);
             world.folder.writePak("PURSUIT", pak);
         },
         0, "[PAK] Warning: entry 0 of 'PURSUIT' decodes to 0 of its 400 bytes (method 4), the rest read as zeros\n"},
        {"one byte shorter than its counts", pakOf({oneShort}), 0, kShorter},
        {"a negative obstacle count", pakOf({withCount(0xFFFFFFFF)}), 0, kShorter},
        // Ten times these counts wraps round to a few bytes in 32 bits.
        {"an obstacle count that wraps in 32 bits", pakOf({withCount(429496730)}), 0, kShorter},
        {"the largest obstacle count", pakOf({withCount(0x7FFFFFFF)}), 0, kShorter},
        {"more obstacles than a floor holds", pakOf({wayMapEntry(crowded)}), 0, "more than a floor holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadWays(world, good);
        // Without a working map first, the checks below would also pass if a failed load simply
        // left everything alone. Three legs prove there is something to clear.
        ASSERT_EQ(wayBetween(-200, 0, 200, 0).legs, 3); // a map is in place before each case
        c.write();
        const std::string log = captureLog([&] { loadPursuitWays(c.floor); });
        EXPECT_EQ(countOf(log, c.line), 1) << log;
        // A refused load must drop the previous floor's map too, or chasers would follow ways that
        // belong to another floor.
        EXPECT_TRUE(pursuitObstacles.empty() && pursuitAreas.empty() && fixedWayPoints.empty());
        const Way way = wayBetween(-200, 0, 200, 0);
        EXPECT_EQ(way.legs, 0);
        EXPECT_EQ(std::make_pair(way.nextX, way.nextZ), std::make_pair(12345, 12345));
    }
}

TEST(PursuitWays, StraightLineAndWayAroundAnObstacle) {
    WorldFolder world(ORVANE);
    WayMapSpec map = openMap();
    map.obstacles = {{-20, -50, 20, 50}}; // held as -22..22 by -52..52; corners 3 further out
    loadWays(world, map);

    // Halfway along, the line passes z = 110, above the box's edge at 52. It is about 400 units
    // long, which counts as about 1602, within the 3000 limit.
    Way way = wayBetween(-200, 100, 200, 120);
    EXPECT_EQ(way.legs, 1);
    EXPECT_EQ(std::make_pair(way.nextX, way.nextZ), std::make_pair(200, 120));

    // The line runs through the box, so the way goes along one side: from point, corner, corner,
    // to point. The corner at -25,-55 is the stored -20,-50 moved out by 2 and then by 3.
    way = wayBetween(-200, 0, 200, 0);
    EXPECT_EQ(way.legs, 3);
    EXPECT_EQ(std::make_pair(way.nextX, way.nextZ), std::make_pair(-25, -55));
    // From the other side, the search starts at the end with fewer links and still names the
    // point that follows the from point.
    way = wayBetween(200, 0, -30, 0);
    EXPECT_EQ(way.legs, 3);
    EXPECT_EQ(way.nextX, 25);
    // The ways above and below the box are equally long, so the sign of z is left open.
    EXPECT_EQ(std::abs(way.nextZ), 55);
}

// In each case the wall blocks the straight line and its four corners, at 25 and 55 units from the
// centre, are ruled out for a different reason.
TEST(PursuitWays, ObstacleWithoutUsableCornersGivesNoWay) {
    WorldFolder world(ORVANE);
    const std::array<int16_t, 4> wall = {-20, -50, 20, 50};
    struct Case {
        const char* name;
        WayMapSpec map;
    };
    Case cases[4];
    cases[0].name = "corners outside the only area";
    // The area holds both end points but ends at z = 30, short of the corners at 55.
    cases[0].map.areas = {{-500, -30, 500, 30}};
    cases[1].name = "corners on fixed points";
    cases[1].map = openMap();
    // These are exactly the four places where the wall's corner nodes would stand.
    cases[1].map.fixedPoints = {{-25, -55, 0}, {25, -55, 0}, {25, 55, 0}, {-25, 55, 0}};
    cases[2].name = "corners inside the obstacles above and below, whose own corners lie outside the area";
    cases[2].map.areas = {{-500, -70, 500, 70}};
    // The upper box is held as -42 to 42 by 53 to 302, so the wall's corners at z = 55 lie inside
    // it. The lower box does the same at z = -55.
    cases[2].map.obstacles = {{-40, 55, 40, 300}, {-40, -300, 40, -55}};
    cases[3].name = "corners outside the areas of the pair and of the area the table names";
    cases[3].map.areas = {{-500, -10, -30, 10}, {30, -10, 500, 10}, {-500, 200, 500, 300}};
    // The entry names the third area, counting from 1. That area covers z 200 to 300, so it adds
    // none of the wall's corners.
    cases[3].map.links[0][1] = 3;
    // The loop works on references, so the wall added here is still in the last case when its map
    // is used again below.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.map.obstacles.push_back(wall);
        loadWays(world, c.map);
        const Way way = wayBetween(-200, 0, 200, 0);
        EXPECT_EQ(way.legs, 0);
        EXPECT_EQ(std::make_pair(way.nextX, way.nextZ), std::make_pair(12345, 12345));
    }
    // The table's area opens the way: its corners become usable.
    cases[3].map.areas[2] = {-500, -100, 500, 100};
    loadWays(world, cases[3].map);
    EXPECT_EQ(wayBetween(-200, 0, 200, 0).legs, 3);
    // The factor is in 32nds: 34 lets a way found be up to 34/32 of the shortest, about 6 percent
    // longer.
    EXPECT_EQ(pruneFactor, 34); // two areas, and a table entry for the pair
}

TEST(PursuitWays, CornerBesideAnotherObstacleIsNoNode) {
    WorldFolder world(ORVANE);
    WayMapSpec map = openMap();
    // The first box's x1,z1 corner node would be at -5,-5; the second box (held as -1..12 by
    // -42..-2) holds the point 4 units along the edge from it, but not the corner itself.
    map.obstacles = {{0, 0, 100, 100}, {1, -40, 10, -4}};
    loadWays(world, map);
    // Nodes are built by a query, not by the load, so this short one far from the boxes is there
    // just to fill wayNodes.
    wayBetween(-500, -500, -490, -500);
    // The last two nodes are the from and to points of the query, so they are left out of the
    // search for corners.
    const bool cornerIsNode =
        std::any_of(wayNodes.begin(), wayNodes.end() - 2, [](const WayNode& n) { return n.x == -5 && n.z == -5; });
    // The opposite corner has nothing beside it. Finding it at 105,105 shows that the first box is
    // not skipped as a whole.
    const bool otherCornerIsNode =
        std::any_of(wayNodes.begin(), wayNodes.end() - 2, [](const WayNode& n) { return n.x == 105 && n.z == 105; });
    EXPECT_FALSE(cornerIsNode);
    EXPECT_TRUE(otherCornerIsNode);
}

TEST(PursuitWays, LinksLongerThan3000AreNeverUsed) {
    WorldFolder world(ORVANE);
    loadWays(world, openMap());
    struct Case {
        int dx, dz, legs;
    };
    // Lengths are four times the distance: 750 units is 3000, still linked.
    const Case cases[] = {{749, 0, 1}, {750, 0, 1}, {751, 0, 0}, {0, -750, 1}, {530, 530, 1}, {531, 531, 0}, {800, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dz));
        EXPECT_EQ(wayBetween(-300, 10, -300 + c.dx, 10 + c.dz).legs, c.legs);
    }
    wayBetween(0, 0, 750, 0);
    // With no corners, the from point is node 0 and the to point is node 1.
    EXPECT_EQ(wayLength[0][1], 3000);
}

TEST(PursuitWays, FarApartPointsGiveNoWayAndNoFault) {
    WorldFolder world(ORVANE);
    WayMapSpec map;
    map.areas = {{-32768, -32768, 32767, 32767}};
    // Boxes at the edges of the 16-bit range: their corners lie beyond it.
    map.obstacles = {{-32768, -32768, -32700, -32700}, {32700, 32700, 32767, 32767}, {-100, -100, 100, 100}};
    loadWays(world, map);
    struct Case {
        int fromX, fromZ, toX, toZ;
    };
    // 16 times the squared distance of the first pair is 2^33: 0 in 32 bits.
    const Case cases[] = {{-8192, -8192, 8192, 8192},
                          {0, -16384, 16384, 0},
                          {-32768, -32768, 32767, 32767},
                          {-32768, 32767, 32767, -32768},
                          {-2000000000, 0, 2000000000, 5}};
    for (const Case& c : cases) {
        const Way way = wayBetween(c.fromX, c.fromZ, c.toX, c.toZ);
        EXPECT_EQ(way.legs, 0);
    }
    // End points beyond the 16-bit range keep their place.
    const Way way = wayBetween(40000, -40000, 40010, -40000);
    EXPECT_EQ(way.legs, 1);
    EXPECT_EQ(std::make_pair(way.nextX, way.nextZ), std::make_pair(40010, -40000));
}

TEST(PursuitWays, AreasWithoutObstaclesStillAnswer) {
    WorldFolder world(ORVANE);
    loadWays(world, openMap());
    const Way way = wayBetween(0, 0, 300, 400);
    EXPECT_EQ(way.legs, 1);
    EXPECT_EQ(std::make_pair(way.nextX, way.nextZ), std::make_pair(300, 400));
    EXPECT_EQ(wayNodes.size(), 2u);
    EXPECT_EQ(wayLength[0][1], 2000); // four times 500, exactly
    // A way to the point itself is one leg of length 0. It cannot be 0 legs, because that means no
    // way was found.
    EXPECT_EQ(wayBetween(5, 5, 5, 5).legs, 1);
    EXPECT_EQ(wayLength[0][1], 0);
}

// Corner nodes depend on the areas of the two end points, so they are reused until that pair
// changes. The end points are replaced on every query.
TEST(PursuitWays, CornerNodesAreKeptWithinAPairOfAreas) {
    WorldFolder world(ORVANE);
    WayMapSpec map;
    map.areas = {{-1000, -1000, 0, 1000}, {0, -1000, 1000, 1000}};
    map.links[0][1] = map.links[1][0] = 1;
    map.obstacles = {{-20, -50, 20, 50}, {300, -50, 340, 50}};
    loadWays(world, map);
    // Both points are in the first area, so the nodes are built for the pair 0 and 0.
    ASSERT_GT(wayBetween(-200, 0, -100, 0).legs, 0);
    const size_t corners = wayNodes.size() - 2;
    // With at least two corners, nodes 0 and 1 are both corners. Otherwise the mark below could
    // sit on an end point's link, which the next query renews anyway.
    ASSERT_GE(corners, 2u);
    EXPECT_EQ(lastNodeCount, int(wayNodes.size()));
    // A mark on a link between two corners: kept while the pair of areas stays, gone once the
    // nodes are rebuilt for another pair.
    wayBlocked[0][1] = wayBlocked[1][0] = 7;
    ASSERT_GT(wayBetween(-300, 10, -150, 20).legs, 0);
    EXPECT_EQ(wayNodes.size() - 2, corners);
    EXPECT_EQ(wayBlocked[0][1], 7);
    EXPECT_EQ(std::make_pair(wayNodes.back().x, wayNodes.back().z), std::make_pair(-150, 20));
    // The to point is now in the second area, so the pair changes and the links are worked out
    // again, which overwrites the mark.
    ASSERT_GT(wayBetween(-300, 10, 150, 20).legs, 0);
    EXPECT_NE(wayBlocked[0][1], 7);
    EXPECT_EQ(cachedTargetArea, 1);
    // A new load forgets the nodes.
    loadWays(world, map);
    EXPECT_EQ(wayGraphDirty, 1);
    EXPECT_EQ(lastNodeCount, 0);
    // A point outside all areas gives -1, so -2 matches no result of findPursuitArea and the next
    // query has to rebuild.
    EXPECT_EQ(cachedFromArea, -2);
}

namespace {

// Reads the maps and queries the test writes, checks every way and prints one line per query:
// "ok <n>" or "FAIL <n>: why".
const char* kPythonWayCheck = R"(
import heapq, math, sys
from fractions import Fraction

def hits(a, b, box):
    # Exact test of the segment a-b against a closed box (x1, z1, x2, z2).
    (ax, az), (bx, bz) = a, b
    t0, t1 = Fraction(0), Fraction(1)
    for p, q in ((ax - bx, ax - box[0]), (bx - ax, box[2] - ax), (az - bz, az - box[1]), (bz - az, box[3] - az)):
        if p == 0:
            if q < 0:
                return False
        elif p < 0:
            t0 = max(t0, Fraction(q, p))
        else:
            t1 = min(t1, Fraction(q, p))
    return t0 <= t1

def dijkstra(n, links, start, goal):
    best = {start: (0, 0)}
    heap = [(0, 0, start)]
    while heap:
        d, legs, node = heapq.heappop(heap)
        if best.get(node) != (d, legs):
            continue
        if node == goal:
            return d, legs
        for other, length in links.get(node, ()):
            nd = (d + length, legs + 1)
            if other not in best or nd < best[other]:
                best[other] = nd
                heapq.heappush(heap, (nd[0], nd[1], other))
    return None

boxes, lines = [], sys.stdin.read().split("\n")
i = 0
while i < len(lines):
    word = lines[i].split()
    i += 1
    if not word:
        continue
    if word[0] == "map":
        boxes = []
    elif word[0] == "obstacle":
        x1, z1, x2, z2 = map(int, word[1:])
        x1, z1, x2, z2 = x1 - 2, z1 - 2, x2 + 2, z2 + 2
        if z1 > z2:
            z1, z2 = z2, z1
        # The program's integer test may miss a corner of its box by less than a unit.
        boxes.append((x1 + 1, z1 + 1, x2 - 1, z2 - 1))
    elif word[0] == "query":
        name, factor, legs, length = word[1], int(word[2]), int(word[3]), int(word[4])
        way = list(map(int, word[5:]))
        nodes, links, errors = [], {}, []
        while lines[i] != "end":
            w = lines[i].split()
            i += 1
            if w[0] == "node":
                nodes.append((int(w[1]), int(w[2])))
            else:
                a, b, l = int(w[1]), int(w[2]), int(w[3])
                dx, dz = nodes[a][0] - nodes[b][0], nodes[a][1] - nodes[b][1]
                if l > 3000 or abs(l - math.isqrt(16 * (dx * dx + dz * dz))) > 1:
                    errors.append("link %d-%d length %d" % (a, b, l))
                links.setdefault(a, []).append((b, l))
                links.setdefault(b, []).append((a, l))
        i += 1
        n = len(nodes)
        lengths = {(a, b): l for a in links for b, l in links[a]}
        if legs:
            if len(way) != legs + 1 or way[0] != n - 2 or way[-1] != n - 1:
                errors.append("way %s is not %d legs from the from point to the to point" % (way, legs))
            total = 0
            for a, b in zip(way, way[1:]):
                if (a, b) not in lengths:
                    errors.append("leg %d-%d is no link" % (a, b))
                    continue
                total += lengths[(a, b)]
                for box in boxes:
                    if hits(nodes[a], nodes[b], box):
                        errors.append("leg %s-%s crosses %s" % (nodes[a], nodes[b], box))
            if total != length:
                errors.append("legs add up to %d, not %d" % (total, length))
        shortest = dijkstra(n, links, n - 2, n - 1)
        if shortest is None:
            if legs:
                errors.append("a way of %d legs where Dijkstra finds none" % legs)
        elif shortest[1] <= 16:
            best, bestLegs = shortest
            if not legs:
                errors.append("no way where Dijkstra finds %d long" % best)
            # Pruning lets a way be factor/32 of the shortest; rounding of the lengths costs up
            # to two units a leg where the search takes a straighter leg than Dijkstra's way.
            elif length * 32 > (best + 2 * bestLegs) * factor:
                errors.append("way %d long, Dijkstra's %d, factor %d" % (length, best, factor))
        print(("FAIL %s: " % name + "; ".join(errors)) if errors else "ok %s" % name)
)";

// A small generator with a fixed formula, so the same seed gives the same maps on every platform.
// The state wraps at 32 bits by design, and the low 8 bits are dropped because they repeat
// soonest. The result runs from 0 to n - 1, so n must be above 0.
struct Lcg {
    uint32_t state;
    int below(int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    }
};

bool insideAnyObstacle(const WayMapSpec& map, int x, int z) {
    // Boxes are held 2 units wider than stored and their corner nodes stand 5 units out. A margin
    // of 8 keeps the end points clear of both.
    for (const auto& o : map.obstacles)
        if (x >= o[0] - 8 && x <= o[2] + 8 && z >= o[1] - 8 && z <= o[3] + 8)
            return true;
    return false;
}

} // namespace

TEST(PursuitWays, WaysAgreeWithPythonOnGeneratedMaps) {
    if (!haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "python3 missing";
    WorldFolder world(ORVANE);
    std::ostringstream out;
    int queries = 0;
    for (int m = 0; m < 8; ++m) {
        // The seed depends on the map number alone, so a failing query can be reproduced by its
        // name.
        Lcg random{uint32_t(1000 + m)};
        WayMapSpec map;
        // The halves leave a gap from x = 1400 to 1600. The strip from 1300 to 1700 overlaps both,
        // and the table names it as the third area, so corners in the gap can be used between the
        // halves.
        if (m % 2) { // two halves joined through a middle strip
            map.areas = {{0, 0, 1400, 3000}, {1600, 0, 3000, 3000}, {1300, 0, 1700, 3000}};
            map.links[0][1] = map.links[1][0] = 3;
        } else {
            map.areas = {{0, 0, 3000, 3000}};
        }
        const int obstacles = 20 + random.below(25);
        for (int k = 0; k < obstacles; ++k) {
            const int x = random.below(2800), z = random.below(2800);
            // Sides are 20 to 319 units long and always positive, so x1 stays below x2. The
            // largest coordinate, 3118, fits in 16 bits.
            map.obstacles.push_back(
                {int16_t(x), int16_t(z), int16_t(x + 20 + random.below(300)), int16_t(z + 20 + random.below(300))});
        }
        for (int k = 0; k < 6; ++k)
            map.fixedPoints.push_back({int16_t(random.below(3000)), int16_t(random.below(3000)), 0});
        loadWays(world, map);
        out << "map\n";
        // Obstacles are written as stored; the script widens them itself, so it does not rely on
        // the boxes the program holds.
        for (const auto& o : map.obstacles)
            out << "obstacle " << o[0] << " " << o[1] << " " << o[2] << " " << o[3] << "\n";
        for (int q = 0; q < 8; ++q) {
            int fx, fz, tx, tz;
            // End points inside a box would have no clear line to anywhere, so new ones are drawn
            // until one is free.
            do {
                fx = random.below(3000), fz = random.below(3000);
            } while (insideAnyObstacle(map, fx, fz));
            do {
                tx = random.below(3000), tz = random.below(3000);
            } while (insideAnyObstacle(map, tx, tz));
            const Way way = wayBetween(fx, fz, tx, tz);
            // A search cut off by its step limit could miss the shortest way, and comparing it
            // with Dijkstra's would then mean nothing.
            EXPECT_LT(waySearchSteps, kMaxWaySearchSteps);
            const int n = int(wayNodes.size());
            // The way from the from point to the to point, whichever end the search began at.
            std::vector<int> nodes;
            if (way.legs) {
                // Each leg packs its start node in the low 16 bits and its end node in the high
                // 16. The from point is node n - 2, so a first leg that starts elsewhere means the
                // search ran backwards.
                const bool fromStart = int(bestWay[0] & 0xFFFF) == n - 2;
                for (int s = 0; s < way.legs; ++s)
                    nodes.push_back(int(bestWay[s] & 0xFFFF));
                // The loop takes the start of each leg, so the last leg's end is still needed: 3
                // legs give 4 nodes.
                nodes.push_back(int(bestWay[way.legs - 1] >> 16));
                if (!fromStart)
                    std::reverse(nodes.begin(), nodes.end());
                // Whichever end the search began at, the point handed to the caller must be the
                // second node counted from the from point.
                EXPECT_EQ(std::make_pair(way.nextX, way.nextZ),
                          std::make_pair(wayNodes[size_t(nodes[1])].x, wayNodes[size_t(nodes[1])].z));
            }
            // The script reads these fields by position: name, factor, legs, length, then the
            // nodes. The length is written as 0 when there is no way, so no value from another
            // search is passed on.
            out << "query " << m << "." << q << " " << pruneFactor << " " << way.legs << " " << (way.legs ? bestLength : 0);
            for (int v : nodes)
                out << " " << v;
            out << "\n";
            for (const WayNode& node : wayNodes)
                out << "node " << node.x << " " << node.z << "\n";
            // Each link is written once with the lower node first, and the script enters it in
            // both directions.
            for (int a = 0; a < n; ++a)
                for (int b = a + 1; b < n; ++b)
                    if (!wayBlocked[a][b])
                        out << "link " << a << " " << b << " " << wayLength[a][b] << "\n";
            // The script reads nodes and links until this word, so it has to close every query,
            // even one without a way.
            out << "end\n";
            ++queries;
        }
    }
    ScratchFolder folder;
    folder.write("ways.txt", out.str());
    folder.write("check.py", std::string(kPythonWayCheck));
    const std::string result =
        commandOutput("python3 " + shellQuoted(folder.file("check.py")) + " < " + shellQuoted(folder.file("ways.txt")));
    // 8 maps with 8 queries each must give 64 good lines. Counting them also catches a script that
    // stops early and prints no FAIL at all.
    EXPECT_EQ(countOf(result, "ok "), queries) << result;
    EXPECT_EQ(countOf(result, "FAIL"), 0) << result;
}
