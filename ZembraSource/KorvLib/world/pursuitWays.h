// The fifth game's pursuit ways: the way map of the current floor (obstacle boxes, areas, the
// area-link table and fixed points, from the floor's entry of PURSUIT.PAK), the graph of way
// nodes built over it for a query, and the depth-first search for the best way. Coordinates are
// way-map units. findPursuitWay and findPursuitArea are in the world face; this header holds the
// map and the steps of a query, for the tests, the fuzz target and the benchmark.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct WayBox {
    int32_t x1, z1, x2, z2;
};

struct FixedWayPoint {
    int16_t x, z;
    uint8_t tag; // kept as read; the search does not use it
};

// A corner of an obstacle (side 1 x1,z1; 2 x2,z1; 3 x2,z2; 4 x1,z2) or an end point (side 0).
// Coordinates are 32-bit: end points are the caller's and keep their place whatever they are.
struct WayNode {
    int32_t x, z;
    uint8_t side;
};

constexpr int kMaxWayNodes = 300;
constexpr int kMaxCornerNodes = kMaxWayNodes - 2; // the last two nodes are the from and to points
constexpr int kMaxWayLegs = 16;
constexpr int kMaxWayLinkLength = 3000;     // lengths are about four times the distance
constexpr int32_t kNoWayLength = 0xFFFFFF;  // the length of a pair without a link
constexpr int kMaxPursuitObstacles = 1024;  // more is a damaged entry: every query scans them all
constexpr int kMaxWaySearchSteps = 1000000; // nodes a search visits before it keeps what it has
constexpr int kWaySetWords = (kMaxWayNodes + 63) / 64;

// ---- The way map of the current floor ----
extern std::vector<WayBox> pursuitObstacles; // the file's boxes grown by 2 on every side
extern std::vector<WayBox> pursuitAreas;
extern int8_t areaLinkTable[16][16]; // [from][to]: 1-based area a way may pass through, else <= 0
extern std::vector<FixedWayPoint> fixedWayPoints;

// ---- The graph of the last query ----
extern std::vector<WayNode> wayNodes;                   // corners, then the from and the to point
extern uint8_t wayBlocked[kMaxWayNodes][kMaxWayNodes];  // 1: no direct link between the two nodes
extern int32_t wayLength[kMaxWayNodes][kMaxWayNodes];   // link lengths, kNoWayLength without one
// The links again, one bit per node (bit j of row i: i and j are linked), kept with wayBlocked by
// computeWayLink: the search splits its candidates with a few word operations.
extern uint64_t wayLinkBits[kMaxWayNodes][kWaySetWords];

// ---- Query state ----
extern int fromArea, targetArea;             // areas of the from and to points, -1 outside all
extern int cachedFromArea, cachedTargetArea; // the pair the corner nodes were built for
extern int wayGraphDirty;                    // 1 after a load: the corner nodes must be built
extern int lastNodeCount;                    // node count for which every link is computed
extern int pruneFactor;                      // 32, 33 or 34: a partial way goes at d * factor >= best * 32
extern int goalNode;
extern uint32_t bestLength;
extern int bestCount;                        // legs of the best way, 0 for none
extern uint32_t wayStack[kMaxWayLegs];       // steps: the node stepped to << 16 | the node stepped from
extern uint32_t bestWay[kMaxWayLegs];
extern int waySearchSteps;                   // nodes the last search visited

// Empties the way map and reads it from the bytes of a floor's entry; false, with a "[MAIN]" line
// and the map left empty, when the entry is missing, too short for its counts or damaged.
bool readPursuitWays(const uint8_t* bytes, size_t size, int floor);
// Whether a corner node of the given side may not be used (inside or beside an obstacle, on a
// fixed point, or outside the areas the current pair of areas may use).
bool isWayPointBlocked(int32_t x, int32_t z, int side);
// Whether the segment from a to b (a with the smaller x) crosses or touches an obstacle's side.
bool segmentHitsObstacle(const WayNode& a, const WayNode& b);
// Makes the nodes of a query: the corner nodes for the current pair of areas (kept while it stays
// the same), then the from and the to point.
void buildWayGraph(int fromX, int fromZ, int toX, int toZ);
// Whether nodes a and b are linked, and the link's length.
void computeWayLink(int a, int b);
// One step of the search from `node`: true when the goal is linked to it directly (accumulated
// then includes that last leg). The candidates are the nodes the way may still step to, as a set
// of kWaySetWords words (bit i of word i / 64 for node i).
bool searchWay(int node, int depth, uint32_t& accumulated, const uint64_t* candidates);
