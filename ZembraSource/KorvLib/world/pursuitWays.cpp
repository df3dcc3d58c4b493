// The fifth game's pursuit ways: the way map read from PURSUIT.PAK and the search for the best way
// from a chaser to its target over the corners of the obstacles.
#include "world/pursuitWays.h"

#include "data/data.h"
#include "data/entryReader.h"
#include "world/world.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Finds the next point a chaser should head for on the way round a floor's obstacles.
// readPursuitWays must first load the map; findPursuitWay then finds the areas of both ends, has
// buildWayGraph collect the usable obstacle corners plus the two ends, links the nodes that see
// each other with computeWayLink, and lets searchWay look for a short chain of links. Corners and
// their links are kept between queries while the pair of areas stays the same. All of this state
// is global, so queries must not overlap.
std::vector<WayBox> pursuitObstacles;
std::vector<WayBox> pursuitAreas;
int8_t areaLinkTable[16][16];
std::vector<FixedWayPoint> fixedWayPoints;

std::vector<WayNode> wayNodes;
uint8_t wayBlocked[kMaxWayNodes][kMaxWayNodes];
int32_t wayLength[kMaxWayNodes][kMaxWayNodes];
// Holds the same links as wayBlocked, one bit per node, so that searchWay can split 64 candidates
// at a time. Change links through setLink, or the two tables disagree.
uint64_t wayLinkBits[kMaxWayNodes][kWaySetWords];

int fromArea = -1, targetArea = -1;
// -2 differs from the -1 that means no area, so the first query after a load finds a changed pair
// and rebuilds.
int cachedFromArea = -2, cachedTargetArea = -2;
int wayGraphDirty = 1;
int lastNodeCount = 0;
int pruneFactor = 32;
int goalNode = 0;
uint32_t bestLength = 0;
int bestCount = 0;
uint32_t wayStack[kMaxWayLegs];
// Each leg packs its end node in the high 16 bits and its start node in the low 16: from 3 to 7 is
// 7 << 16 | 3.
uint32_t bestWay[kMaxWayLegs];
int waySearchSteps = 0;

namespace {

constexpr int kEntryHeaderSize = 12;
constexpr int kRecordSize = 10; // five int16, the fifth not read
constexpr int kLinkTableSize = 256;
constexpr int kFixedPointSize = 5;
constexpr uint32_t kNoBestLength = 0x3FFFFFF;
// A link longer than 3000 is about 750 units long: a leg whose x or z distance alone exceeds this
// is never used, and is dropped before its length is squared.
constexpr int64_t kMaxLinkAxisDistance = kMaxWayLinkLength / 4;

int pursuitWaysFloor = -1;
bool searchCutLogged = false;
// The fixed points as sorted (x, z) keys: a corner is looked up among them, not compared with each.
std::vector<uint32_t> fixedPointKeys;
// The candidates handed down from each depth of the search: those not linked to its node.
uint64_t otherCandidates[kMaxWayLegs][kWaySetWords];

// Negative values are packed by their 16-bit pattern: (-1, 2) gives 0xFFFF0002. The keys do not
// sort in the order of the coordinates, but an equality search needs no more than one consistent
// order.
uint32_t pointKey(int32_t x, int32_t z) { return uint32_t(uint16_t(x)) << 16 | uint16_t(z); }

bool inBox(const WayBox& box, int64_t x, int64_t z) { return box.x1 <= x && x <= box.x2 && box.z1 <= z && z <= box.z2; }

bool inArea(int area, int32_t x, int32_t z) {
    return area >= 0 && area < int(pursuitAreas.size()) && inBox(pursuitAreas[size_t(area)], x, z);
}

bool onFixedPoint(int32_t x, int32_t z) {
    // Without this check an x of 65536 would be cut to 0 and match a fixed point there.
    if (x < INT16_MIN || x > INT16_MAX || z < INT16_MIN || z > INT16_MAX)
        return false;
    return std::binary_search(fixedPointKeys.begin(), fixedPointKeys.end(), pointKey(x, z));
}

void emptyPursuitWays() {
    pursuitObstacles.clear();
    pursuitAreas.clear();
    fixedWayPoints.clear();
    fixedPointKeys.clear();
    wayNodes.clear();
    wayNodes.reserve(kMaxWayNodes); // a query never allocates
    std::memset(areaLinkTable, 0, sizeof areaLinkTable);
    cachedFromArea = cachedTargetArea = -2;
    wayGraphDirty = 1;
    lastNodeCount = 0;
    bestCount = 0;
    searchCutLogged = false;
}

WayBox readBox(EntryReader& reader) {
    WayBox box;
    box.x1 = reader.s16();
    box.z1 = reader.s16();
    box.x2 = reader.s16();
    box.z2 = reader.s16();
    reader.skip(2);
    return box;
}

// Integer square root of n by Newton's iteration from n / 2, at most 32 updates. It may end one
// above the root (when n + 1 is a square the updates alternate between the two).
uint32_t newtonSquareRoot(uint64_t n) {
    if (n == 0)
        return 0;
    // The test for r guards the division. For 16 the values run 8, 5, 4, and 4 again ends the
    // loop.
    uint64_t r = n / 2;
    for (int update = 0; update < 32 && r != 0; ++update) {
        const uint64_t next = (r + n / r) / 2;
        if (next == r)
            break;
        r = next;
    }
    return uint32_t(r);
}

void setLink(int a, int b, bool linked) {
    // Links have no direction, so both halves of the tables are written together.
    wayBlocked[a][b] = wayBlocked[b][a] = linked ? 0 : 1;
    const uint64_t bitA = uint64_t(1) << (a % 64), bitB = uint64_t(1) << (b % 64);
    if (linked) {
        wayLinkBits[a][b / 64] |= bitB;
        wayLinkBits[b][a / 64] |= bitA;
    } else {
        wayLinkBits[a][b / 64] &= ~bitB;
        wayLinkBits[b][a / 64] &= ~bitA;
    }
}

void resetDiagonal(int node) {
    setLink(node, node, false);
    wayLength[node][node] = kNoWayLength;
}

// Direct links of a node among the first nodeCount nodes.
int countDirectLinks(int node, int nodeCount) {
    int count = 0;
    for (int j = 0; j < nodeCount; ++j)
        count += j != node && !wayBlocked[node][j];
    return count;
}

} // namespace

bool readPursuitWays(const uint8_t* bytes, size_t size, int floor) {
    emptyPursuitWays();
    pursuitWaysFloor = floor;
    if (!bytes || size <= size_t(kEntryHeaderSize)) {
        std::printf("[MAIN] Orvane: no ways for the chasers of floor %d (PURSUIT.PAK)\n", floor);
        return false;
    }
    EntryReader reader(bytes, size);
    const int32_t obstacleCount = reader.s32At(0);
    const uint16_t fixedPointCount = reader.u16At(4);
    const uint16_t areaCount = reader.u16At(6);
    // 64-bit: ten times a large count must not wrap round to a small size.
    const int64_t needed = int64_t(kEntryHeaderSize) + kLinkTableSize + int64_t(kRecordSize) * obstacleCount +
                           int64_t(kRecordSize) * areaCount + int64_t(kFixedPointSize) * fixedPointCount;
    // 10 obstacles, 2 areas and 4 fixed points need 12 + 256 + 100 + 20 + 20 = 408 bytes. The size
    // is checked before the reserves, so a false count cannot ask for a huge amount of memory.
    if (obstacleCount < 0 || int64_t(size) < needed) {
        std::printf("[MAIN] Orvane: the ways of floor %d are shorter than they say\n", floor);
        return false;
    }
    // The map is refused whole instead of being cut. The lists are still empty here, so
    // findPursuitWay answers 0 for this floor.
    if (obstacleCount > kMaxPursuitObstacles) {
        std::printf("[MAIN] Orvane: the ways of floor %d list %d obstacles, more than a floor holds (%d): not used\n", floor,
                    obstacleCount, kMaxPursuitObstacles);
        return false;
    }

    reader.seek(kEntryHeaderSize);
    pursuitObstacles.reserve(size_t(obstacleCount));
    for (int32_t i = 0; i < obstacleCount; ++i) {
        WayBox box = readBox(reader);
        // Widens the obstacle by 2 on each side. buildWayGraph puts its corner nodes 3 farther
        // out, so a side from 0 to 10 becomes -2 to 12 with nodes at -5 and 15, outside the
        // obstacle that they belong to.
        box = {box.x1 - 2, box.z1 - 2, box.x2 + 2, box.z2 + 2};
        if (box.z1 > box.z2)
            std::swap(box.z1, box.z2);
        pursuitObstacles.push_back(box);
    }
    pursuitAreas.reserve(areaCount);
    for (int i = 0; i < areaCount; ++i)
        pursuitAreas.push_back(readBox(reader));
    reader.copy(areaLinkTable, sizeof areaLinkTable);
    fixedWayPoints.reserve(fixedPointCount);
    for (int i = 0; i < fixedPointCount; ++i) {
        FixedWayPoint point;
        point.x = reader.s16();
        point.z = reader.s16();
        point.tag = reader.u8();
        fixedWayPoints.push_back(point);
        fixedPointKeys.push_back(pointKey(point.x, point.z));
    }
    if (reader.failed) { // cannot happen after the size check; kept so that a slip leaves no half map
        std::printf("[MAIN] Orvane: the ways of floor %d are shorter than they say\n", floor);
        emptyPursuitWays();
        return false;
    }
    // onFixedPoint uses a binary search, so the keys must be sorted before the first query.
    std::sort(fixedPointKeys.begin(), fixedPointKeys.end());
    // All three link tables go back to the same state: everything blocked, no bits, no lengths.
    std::memset(wayBlocked, 1, sizeof wayBlocked);
    std::memset(wayLinkBits, 0, sizeof wayLinkBits);
    std::fill(&wayLength[0][0], &wayLength[0][0] + kMaxWayNodes * kMaxWayNodes, kNoWayLength);
    return true;
}

void loadPursuitWays(int floor) {
    const PakEntry entry = loadPakEntry("PURSUIT", floor);
    // A missing entry is passed on with size 0, so that the previous floor's map is emptied all
    // the same.
    readPursuitWays(entry.bytes, entry.bytes ? size_t(entry.size) : 0, floor);
    std::free(entry.bytes);
}

int findPursuitArea(int x, int z) {
    // Where areas overlap, the one that comes first in the file wins.
    for (size_t i = 0; i < pursuitAreas.size(); ++i)
        if (inBox(pursuitAreas[i], x, z))
            return int(i);
    return -1;
}

bool isWayPointBlocked(int32_t x, int32_t z, int side) {
    // For a corner numbered 1 to 4 the offsets point back towards its own obstacle. The point is
    // also tested shifted along x alone and along z alone, so a corner is dropped when another
    // obstacle covers the strip beside it. Side 0 has no shift.
    static const int offsets[5][2] = {{0, 0}, {4, 4}, {-4, 4}, {-4, -4}, {4, -4}};
    const int ox = side >= 1 && side <= 4 ? offsets[side][0] : 0;
    const int oz = side >= 1 && side <= 4 ? offsets[side][1] : 0;
    for (const WayBox& box : pursuitObstacles)
        if (inBox(box, x, z) || inBox(box, int64_t(x) + ox, z) || inBox(box, x, int64_t(z) + oz))
            return true;
    if (onFixedPoint(x, z))
        return true;
    // A free point counts only within the area of either end or the area that leads between them,
    // which keeps the graph small.
    if (inArea(fromArea, x, z) || inArea(targetArea, x, z))
        return false;
    if (fromArea < 0 || fromArea > 15 || targetArea < 0 || targetArea > 15)
        return true;
    // The table holds an area number plus one, with 0 for none: 3 means area 2.
    const int through = areaLinkTable[fromArea][targetArea];
    return !(through > 0 && inArea(through - 1, x, z));
}

// Node a must not have the larger x, because the range tests below take ax as the left end;
// computeWayLink swaps the two where needed.
bool segmentHitsObstacle(const WayNode& a, const WayNode& b) {
    // 64-bit: a product of two coordinate differences does not fit in 32 bits for far nodes.
    const int64_t ax = a.x, az = a.z, bx = b.x, bz = b.z;
    const int64_t minZ = std::min(az, bz), maxZ = std::max(az, bz);
    const bool slanted = ax != bx && az != bz;
    // Gives z on the line at a given x: from (0, 0) to (10, 20), x = 5 gives 10. An upright or
    // level line has one constant coordinate, so nothing is divided by zero.
    auto zAt = [&](int64_t x) { return slanted ? az + (x - ax) * (bz - az) / (bx - ax) : az; };
    auto xAt = [&](int64_t z) { return slanted ? ax + (z - az) * (bx - ax) / (bz - az) : ax; };
    for (const WayBox& box : pursuitObstacles) {
        // Skips boxes outside the segment's bounds. After this box.x1 is at most bx, so the next
        // test for x1 >= ax means that the left side lies within the segment's reach; the right
        // side works likewise.
        if (box.x1 > bx || box.x2 < ax || box.z1 > maxZ || box.z2 < minZ)
            continue;
        if (box.x1 >= ax) {
            const int64_t zc = zAt(box.x1);
            if (box.z1 <= zc && zc <= box.z2)
                return true;
        }
        if (box.x2 <= bx) {
            const int64_t zc = zAt(box.x2);
            if (box.z1 <= zc && zc <= box.z2)
                return true;
        }
        for (const int32_t side : {box.z1, box.z2}) {
            if (side < minZ || side > maxZ)
                continue;
            const int64_t xc = xAt(side);
            if (box.x1 <= xc && xc <= box.x2)
                return true;
        }
    }
    return false;
}

void buildWayGraph(int fromX, int fromZ, int toX, int toZ) {
    bool rebuild = wayGraphDirty != 0;
    // isWayPointBlocked depends on the two areas, so another pair can keep other corners. Setting
    // lastNodeCount to 0 makes findPursuitWay compute all links again even if the number of nodes
    // happens to be the same.
    if (fromArea != cachedFromArea || targetArea != cachedTargetArea) {
        cachedFromArea = fromArea;
        cachedTargetArea = targetArea;
        lastNodeCount = 0;
        rebuild = true;
    }
    if (rebuild) {
        wayGraphDirty = 0;
        wayNodes.clear();
        for (const WayBox& box : pursuitObstacles) {
            const WayNode corners[4] = {{box.x1 - 3, box.z1 - 3, 1},
                                        {box.x2 + 3, box.z1 - 3, 2},
                                        {box.x2 + 3, box.z2 + 3, 3},
                                        {box.x1 - 3, box.z2 + 3, 4}};
            for (const WayNode& corner : corners) {
                if (int(wayNodes.size()) >= kMaxCornerNodes)
                    break;
                if (isWayPointBlocked(corner.x, corner.z, corner.side))
                    continue;
                // Obstacles can share a corner point; a second node there would only add equal
                // ways to the search.
                const bool known = std::any_of(wayNodes.begin(), wayNodes.end(),
                                               [&](const WayNode& n) { return n.x == corner.x && n.z == corner.z; });
                if (!known)
                    wayNodes.push_back(corner);
            }
            if (int(wayNodes.size()) >= kMaxCornerNodes)
                break;
        }
    } else {
        // Takes off the two ends of the last query. The corners keep their numbers, so the links
        // stored between them remain valid.
        wayNodes.resize(wayNodes.size() >= 2 ? wayNodes.size() - 2 : 0);
    }
    // findPursuitWay relies on this order: the chaser is the last node but one, the target the
    // last.
    wayNodes.push_back({fromX, fromZ, 0});
    wayNodes.push_back({toX, toZ, 0});
}

void computeWayLink(int a, int b) {
    const WayNode& na = wayNodes[size_t(a)];
    const WayNode& nb = wayNodes[size_t(b)];
    const int64_t dx = int64_t(nb.x) - na.x, dz = int64_t(nb.z) - na.z;
    // Far apart: longer than any link may be, whatever the obstacles; not squared, so it cannot
    // wrap round to a short length.
    if (dx > kMaxLinkAxisDistance || dx < -kMaxLinkAxisDistance || dz > kMaxLinkAxisDistance || dz < -kMaxLinkAxisDistance) {
        setLink(a, b, false);
        return;
    }
    const bool hit = nb.x < na.x ? segmentHitsObstacle(nb, na) : segmentHitsObstacle(na, nb);
    setLink(a, b, !hit);
    if (hit)
        return;
    const uint64_t squared = uint64_t(dx * dx + dz * dz);
    // The factor 16 under the root gives lengths in quarter units: for dx 3 and dz 4 the root of
    // 400 is 20, four times 5.
    const uint32_t length = newtonSquareRoot(16 * squared);
    if (length > uint32_t(kMaxWayLinkLength)) {
        setLink(a, b, false);
        return;
    }
    wayLength[a][b] = wayLength[b][a] = int32_t(length);
}

// Returns true when the node is linked straight to the goal, and then adds that last leg to
// accumulated. A longer way is not returned but stored in bestWay by the caller one level up, so
// the result to read is bestCount, not the return value.
bool searchWay(int node, int depth, uint32_t& accumulated, const uint64_t* candidates) {
    if (waySearchSteps >= kMaxWaySearchSteps)
        return false;
    ++waySearchSteps;
    // Split the candidates other than the node into those linked to it and the rest, keeping the
    // order of the node numbers.
    uint64_t linked[kWaySetWords];
    // Each depth has its own row, because a deeper call must not overwrite the set that this loop
    // still hands to its next candidates.
    uint64_t* rest = otherCandidates[depth];
    for (int w = 0; w < kWaySetWords; ++w) {
        uint64_t others = candidates[w];
        if (w == node / 64)
            others &= ~(uint64_t(1) << (node % 64));
        linked[w] = others & wayLinkBits[node][w];
        // Nodes linked to this one are not offered further down: going straight to them from here
        // is no longer than a detour through another node.
        rest[w] = others & ~wayLinkBits[node][w];
    }
    // A direct link to the goal is taken at once, since no way round can be shorter than the
    // straight leg.
    if (linked[goalNode / 64] >> (goalNode % 64) & 1) {
        accumulated += uint32_t(wayLength[node][goalNode]);
        wayStack[depth] = uint32_t(goalNode) << 16 | uint32_t(node);
        // At depth 0 no caller is there to record the way, so a start that sees the goal stores
        // its single leg here.
        if (depth == 0) {
            bestWay[0] = wayStack[0];
            bestCount = 1;
            bestLength = accumulated;
        }
        return true;
    }
    // The next leg would not fit in wayStack.
    if (depth == kMaxWayLegs - 1)
        return false;
    for (int w = 0; w < kWaySetWords; ++w) {
        // Clearing the lowest set bit each time visits the candidates in the order of their node
        // numbers.
        for (uint64_t bits = linked[w]; bits != 0; bits &= bits - 1) {
            const int c = w * 64 + std::countr_zero(bits);
            uint32_t d = accumulated + uint32_t(wayLength[node][c]);
            // Compares with the best length scaled by pruneFactor. At 32 this is plain d <
            // bestLength; at 34 with a best of 1000, 950 is dropped (32300 against 32000) and 940
            // goes on. The starting value kNoBestLength times 32 still fits in 32 bits.
            if (!(d * uint32_t(pruneFactor) < bestLength * 32))
                continue;
            wayStack[depth] = uint32_t(c) << 16 | uint32_t(node);
            if (searchWay(c, depth + 1, d, rest) && d < bestLength) {
                bestLength = d;
                // The leg to c is at this depth and the leg from c to the goal at the next, so the
                // count is depth + 2: two legs when found from the start node.
                bestCount = depth + 2;
                std::copy(wayStack, wayStack + depth + 2, bestWay);
            }
        }
    }
    return false;
}

int findPursuitWay(int fromX, int fromZ, int toX, int toZ, int& nextX, int& nextZ) {
    bestCount = 0;
    if (pursuitObstacles.empty() && pursuitAreas.empty())
        return 0;
    fromArea = findPursuitArea(fromX, fromZ);
    targetArea = findPursuitArea(toX, toZ);
    const bool pairInTable = fromArea >= 0 && fromArea <= 15 && targetArea >= 0 && targetArea <= 15;
    const int through = pairInTable ? areaLinkTable[fromArea][targetArea] : 0;
    // From 32 to 34: one more when an area leads between the two, one more when the ends lie in
    // different areas. A higher value cuts the search harder and can pass over a slightly shorter
    // way.
    pruneFactor = 32 + (through > 0 ? 1 : 0) + (fromArea != targetArea ? 1 : 0);

    buildWayGraph(fromX, fromZ, toX, toZ);
    const int n = int(wayNodes.size());
    const int from = n - 2, to = n - 1;
    // An unchanged count means that the corners were kept, since a new pair of areas or a load
    // sets lastNodeCount to 0. Then the links of the two ends are the only ones to compute.
    if (n == lastNodeCount) {
        for (const int end : {from, to}) {
            resetDiagonal(end);
            for (int j = 0; j < n; ++j)
                if (j != end)
                    computeWayLink(end, j);
        }
    } else {
        lastNodeCount = n;
        for (int i = 0; i < n; ++i) {
            resetDiagonal(i);
            for (int j = i + 1; j < n; ++j)
                computeWayLink(i, j);
        }
    }

    // Starts from the end with fewer direct links, which gives the search fewer first branches.
    // Links work both ways, so the way found serves in either direction.
    const bool fromTarget = countDirectLinks(to, n) < countDirectLinks(from, n);
    const int start = fromTarget ? to : from;
    goalNode = fromTarget ? from : to;
    bestLength = kNoBestLength;
    waySearchSteps = 0;
    uint64_t allNodes[kWaySetWords] = {};
    for (int i = 0; i < n; ++i)
        allNodes[i / 64] |= uint64_t(1) << (i % 64);
    uint32_t accumulated = 0;
    searchWay(start, 0, accumulated, allNodes);
    // Logged once per loaded map, so a chaser that asks again and again does not flood the log.
    if (waySearchSteps >= kMaxWaySearchSteps && !searchCutLogged) {
        searchCutLogged = true;
        std::printf("[MAIN] Orvane: the way search of floor %d stopped after %d steps; the best way found so far is used\n",
                    pursuitWaysFloor, waySearchSteps);
    }
    // nextX and nextZ are left untouched when there is no way, so the caller must check for 0
    // first.
    if (bestCount == 0)
        return 0;
    // Picks the chaser's first point. Searched from the target, the last leg ends at the chaser,
    // so its start node is next: for 9 to 3 to 8 with the chaser at 8, that is 3. Otherwise it is
    // the end node of the first leg.
    const int next = fromTarget ? int(bestWay[bestCount - 1] & 0xFFFF) : int(bestWay[0] >> 16);
    nextX = wayNodes[size_t(next)].x;
    nextZ = wayNodes[size_t(next)].z;
    return bestCount;
}
