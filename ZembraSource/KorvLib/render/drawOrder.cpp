// The draw order: a pairwise in-front test on world boxes, limited to pairs whose screen boxes
// touch, then a topological order that takes the farthest free actor first.
#include "render/drawOrder.h"

#include "render/cameras.h"
#include "render/render.h"

#include "platform/platform.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Turns the draw list into painter's order. orderDrawList gives each entry of visibleActors a box
// in the current room, a squared camera distance and a screen box, and inFrontOf then judges the
// pairs that touch on screen. The verdicts go into a matrix and a count of predecessors per entry,
// and entries are taken one by one as their count reaches zero. The boxes have to be in the
// current room's coordinates before they are compared, because they are measured against the one
// cameraPosition.
uint32_t lastOrderLogTick = 0;

namespace {

// Boxes up to this far apart on screen still count as touching: with maxX 100 and minX 104 a pair
// is compared, with 105 it is not.
constexpr int kOverlapMargin = 4;
constexpr uint32_t kOrderLogInterval = 60;

struct OrderEntry {
    int32_t box[6]; // x1, x2, y1, y2, z1, z2 in the current room
    uint64_t distance;
    float screen[4]; // minX, minY, maxX, maxY
};

// The first corner is widened before the addition, so two large 32-bit corners cannot overflow.
int64_t centreOf(const int32_t box[6], int axis) { return (int64_t(box[2 * axis]) + box[2 * axis + 1]) / 2; }

// Squared distance of a box centre to the camera. Unsigned: three squares of 32-bit gaps fit,
// whatever a damaged box holds.
uint64_t distanceToCamera(const int32_t box[6]) {
    const int64_t camera[3] = {cameraPosition.x, cameraPosition.y, cameraPosition.z};
    uint64_t sum = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const uint64_t d = uint64_t(std::llabs(centreOf(box, axis) - camera[axis]));
        sum += d * d;
    }
    return sum;
}

// Works on a copy of the actor's box, so neither the body fallback nor the room move changes the
// actor.
void boxOfActor(const Actor& actor, int32_t box[6]) {
    ZV zv;
    copyZv(actor.zv, zv);
    // A box with no extent in X and Z says nothing about the space taken, so the body's rotated
    // box replaces it, shifted by the room position plus the current step.
    if (zv.x1 == zv.x2 && zv.z1 == zv.z2 && actor.body != -1) {
        if (const Body* body = findBody(actor.body)) {
            getRotZv(*body, zv, actor.alpha, actor.beta, actor.gamma);
            const int dx = actor.roomX + actor.stepX, dy = actor.roomY + actor.stepY, dz = actor.roomZ + actor.stepZ;
            zv.x1 += dx, zv.x2 += dx, zv.y1 += dy, zv.y2 += dy, zv.z1 += dz, zv.z2 += dz;
        }
    }
    if (actor.room != currentRoom)
        moveZvToRoom(zv, actor.room, currentRoom);
    // Pairs per axis let the other functions reach the limits of an axis as 2 * axis and 2 * axis
    // + 1.
    const int32_t values[6] = {zv.x1, zv.x2, zv.y1, zv.y2, zv.z1, zv.z2};
    std::copy(values, values + 6, box);
}

void screenBoxOf(const int32_t box[6], float screen[4]) {
    float minX = 32000, minY = 32000, maxX = -32000, maxY = -32000;
    for (int k = 0; k < 8; ++k) {
        // The three bits of k pick the low or high limit of each axis: k = 5 gives x2, y1, z2.
        const float x = float(box[(k & 1) ? 1 : 0]), y = float(box[(k & 2) ? 3 : 2]), z = float(box[(k & 4) ? 5 : 4]);
        float sx = 0, sy = 0;
        if (!projectToScreen(x, y, z, &sx, &sy)) {
            // A corner behind the camera: the box may cover any part of the screen.
            screen[0] = screen[1] = -32000;
            screen[2] = screen[3] = 32000;
            return;
        }
        minX = std::min(minX, sx), minY = std::min(minY, sy);
        maxX = std::max(maxX, sx), maxY = std::max(maxY, sy);
    }
    screen[0] = minX, screen[1] = minY, screen[2] = maxX, screen[3] = maxY;
}

bool screenBoxesTouch(const float a[4], const float b[4]) {
    return b[2] + kOverlapMargin >= a[0] && a[2] + kOverlapMargin >= b[0] && b[3] + kOverlapMargin >= a[1] &&
           a[3] + kOverlapMargin >= b[1];
}

void logContradiction(const OrderEntry* entries, const bool* placed, int count) {
    std::printf("[ORDER] contradiction: floor %d room %d camera %d at %d,%d,%d\n", currentFloor, currentRoom, currentCamera,
                cameraPosition.x, cameraPosition.y, cameraPosition.z);
    for (int i = 0; i < count; ++i) {
        if (placed[i])
            continue;
        // A list value outside the actor slots is printed with a default Actor instead of being
        // used as an index.
        const int slot = visibleActors[i];
        const Actor a = slot >= 0 && slot < kActorSlots ? actors[slot] : Actor{};
        const int32_t* b = entries[i].box;
        std::printf("[ORDER]   actor %d world %d room %d box X %d..%d Y %d..%d Z %d..%d\n", slot, a.worldObjectIndex, a.room,
                    b[0], b[1], b[2], b[3], b[4], b[5]);
    }
}

// Among the entries not placed (and, when onlyFree, with nothing pending), the farthest; the lower
// number on equal distances. -1 when none.
int farthestEntry(const OrderEntry* entries, const bool* placed, const int* pending, int count, bool onlyFree) {
    int best = -1;
    for (int i = 0; i < count; ++i) {
        if (placed[i] || (onlyFree && pending[i] != 0))
            continue;
        if (best < 0 || entries[i].distance > entries[best].distance)
            best = i;
    }
    return best;
}

} // namespace

int inFrontOf(const int32_t a[6], const int32_t b[6]) {
    const int64_t camera[3] = {cameraPosition.x, cameraPosition.y, cameraPosition.z};
    bool aInFront = false, bInFront = false;
    for (int axis = 0; axis < 3; ++axis) {
        const int64_t aMin = a[2 * axis], aMax = a[2 * axis + 1], bMin = b[2 * axis], bMax = b[2 * axis + 1];
        // The camera is doubled so that it compares with the sum of two limits without halving.
        // With a at 0..100, b at 200..300 and the camera at 120, 240 < 300 puts the camera on a's
        // side of the gap, so a is in front.
        const int64_t c2 = 2 * camera[axis];
        if (aMax < bMin)
            (c2 < aMax + bMin ? aInFront : bInFront) = true;
        else if (bMax < aMin)
            (c2 < bMax + aMin ? bInFront : aInFront) = true;
    }
    if (aInFront != bInFront)
        return aInFront ? 1 : -1;
    // Here both flags are equal. Both set means one axis favours a and another favours b, so no
    // order is given; both clear means no axis separates the boxes.
    if (aInFront)
        return 0;
    // Overlapping on every axis: the axis of the thinnest overlap decides.
    int64_t overlap[3];
    for (int axis = 0; axis < 3; ++axis)
        overlap[axis] = std::min<int64_t>(a[2 * axis + 1], b[2 * axis + 1]) - std::max<int64_t>(a[2 * axis], b[2 * axis]);
    // Ties fall to the earlier axis: overlaps of 50, 10, 10 choose Y, and 10, 50, 10 choose X.
    const int axis = overlap[2] < overlap[0] && overlap[2] < overlap[1] ? 2 : overlap[1] < overlap[0] ? 1 : 0;
    const int64_t c2 = 2 * camera[axis];
    const int64_t aGap = std::llabs(int64_t(a[2 * axis]) + a[2 * axis + 1] - c2);
    const int64_t bGap = std::llabs(int64_t(b[2 * axis]) + b[2 * axis + 1] - c2);
    if (aGap != bGap)
        return aGap < bGap ? 1 : -1;
    // Equal distances count as a in front, so overlapping boxes never yield 0.
    return distanceToCamera(a) <= distanceToCamera(b) ? 1 : -1;
}

void orderDrawList() {
    const int count = std::clamp<int>(visibleActorCount, 0, kActorSlots);
    if (count < 2)
        return;
    OrderEntry entries[kActorSlots];
    uint8_t inFront[kActorSlots][kActorSlots] = {}; // [a][b]: a is drawn after b
    // How many unplaced entries must still be drawn before this one; zero makes it free.
    int pending[kActorSlots] = {};
    bool placed[kActorSlots] = {};
    int order[kActorSlots];

    for (int i = 0; i < count; ++i) {
        OrderEntry& e = entries[i];
        const int slot = visibleActors[i];
        // An entry that is no actor slot gets an empty box at the origin, so the later steps never
        // read an unset box.
        if (slot >= 0 && slot < kActorSlots)
            boxOfActor(actors[slot], e.box);
        else
            std::fill(e.box, e.box + 6, 0);
        e.distance = distanceToCamera(e.box);
        screenBoxOf(e.box, e.screen);
    }
    // Each pair is judged once and sets at most one direction; a result of 0 leaves the two
    // unrelated.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            if (!screenBoxesTouch(entries[i].screen, entries[j].screen))
                continue;
            const int r = inFrontOf(entries[i].box, entries[j].box);
            if (r > 0)
                inFront[i][j] = 1, ++pending[i];
            else if (r < 0)
                inFront[j][i] = 1, ++pending[j];
        }
    for (int n = 0; n < count; ++n) {
        int taken = farthestEntry(entries, placed, pending, count, true);
        if (taken < 0) {
            // The remaining relations form a cycle: the farthest goes first anyway.
            taken = farthestEntry(entries, placed, pending, count, false);
            const uint32_t tick = uint32_t(gameTimer);
            // The unsigned difference stays right when the timer wraps.
            if (tick - lastOrderLogTick >= kOrderLogInterval) {
                lastOrderLogTick = tick;
                logContradiction(entries, placed, count);
            }
        }
        placed[taken] = true;
        order[n] = taken;
        // Placing an entry frees those waiting for it. If 0 waits for 1, 1 for 2 and 2 for 0,
        // taking 1 as the farthest frees 0, which then frees 2, giving 1, 0, 2.
        for (int k = 0; k < count; ++k)
            if (!placed[k] && inFront[k][taken])
                --pending[k];
    }
    // The new order is gathered aside because visibleActors is still being read through the old
    // positions.
    int32_t slots[kActorSlots];
    for (int n = 0; n < count; ++n)
        slots[n] = visibleActors[order[n]];
    std::copy(slots, slots + count, visibleActors);
}

void sortDrawList() { orderDrawList(); }
