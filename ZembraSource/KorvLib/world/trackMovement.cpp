// Steering by track mode, turning toward a point, and following another object.
#include "world/trackMovement.h"
#include "world/world.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/animation.h"

#include <cmath>

// Takes the sign of a cross product against two lines, turned 4 steps to either side of the
// facing. A point within about 1.4 degrees of straight ahead gives -1 and 1, so (-1 + 1 + 1) >> 1
// = 0, and the actor does not swing around its goal.
int sideOfPoint(int x, int z, int beta, int tx, int tz) {
    const int64_t dx = int64_t(tx) - x, dz = int64_t(tz) - z;
    auto side = [&](int angle) {
        int32_t p = 0, q = 0;
        rotatePoint(angle, 0, 1000, &p, &q);
        const int64_t c = int64_t(q) * dz - int64_t(p) * dx;
        return c > 0 ? 1 : c < 0 ? -1 : 0;
    };
    const int s1 = side(beta - 4), s2 = side(beta + 4);
    // The opposite pair of signs means that the point is in the same narrow wedge behind the
    // actor. The middle line then picks a direction, or the actor would take it for straight
    // ahead.
    if (s1 == 1 && s2 == -1)
        return side(beta);
    return (s1 + s2 + 1) >> 1;
}

void turnTowardPoint(int x, int z, int tx, int tz, int amount, int duration) {
    Actor& a = *currentActor;
    const int side = sideOfPoint(x, z, a.beta, tx, tz);
    // A turn under way goes on from call to call. It is started again only when it has ended or
    // the point has changed sides, which the turnState of the last call tells.
    if (a.betaInterp.duration == 0 || side != a.turnState)
        startInterpolation(a.beta, a.beta - side * amount, duration, a.betaInterp);
    a.turnState = int16_t(side);
    if (side != 0)
        a.beta = getInterpolatedAngle(a.betaInterp);
    else
        a.betaInterp.duration = 0;
}

namespace {

// The goal of a follower in its own room: the first game heads for the link box (type 4) among
// the hard boxes of its room's record toward the target's room, the others re-base the target's
// place by the rooms' positions.
void followGoal(const Actor& a, const Actor& target, int& goalX, int& goalZ) {
    // These stay the goal, in the target's own room coordinates, when a room is not found or the
    // room has no hard boxes.
    goalX = target.roomX;
    goalZ = target.roomZ;
    if (target.room == a.room)
        return;
    const Room* own = findRoom(a.room);
    const Room* other = findRoom(target.room);
    if (!own || !other)
        return;
    if (gameId != VELD1) {
        // Room positions are in tens of units, and z runs the other way from x. With own worldX
        // 100, the other's 130 and the target at 50, the goal is 50 + 10 * 30 = 350.
        goalX = int16_t(target.roomX + 10 * (other->worldX - own->worldX));
        goalZ = int16_t(target.roomZ + 10 * (own->worldZ - other->worldZ));
        return;
    }
    const RoomBox* chosen = nullptr;
    const RoomBox* lastLink = nullptr;
    for (const RoomBox& box : own->hardBoxes) {
        if (box.type != 4)
            continue;
        lastLink = &box;
        if (int(box.parameter) == target.room) {
            chosen = &box;
            break;
        }
    }
    // Without a link to the target's very room, the last link box serves, then the first hard box
    // of any type.
    if (!chosen)
        chosen = lastLink ? lastLink : own->hardBoxes.empty() ? nullptr : &own->hardBoxes.front();
    if (chosen) {
        goalX = (chosen->zv.x1 + chosen->zv.x2) / 2;
        goalZ = (chosen->zv.z1 + chosen->zv.z2) / 2;
    }
}

// The target is a world object number, looked up again at each step because its actor slot can
// change. When it has no actor, following ends and track mode 0 is set.
void follow() {
    Actor& a = *currentActor;
    const int object = a.trackNumber;
    const bool known = object >= 0 && object < int(worldObjects.size());
    const int slot = known ? worldObjects[size_t(object)].actorIndex : -1;
    if (!isActorInUse(slot)) {
        a.trackMode = a.turnState = a.moveState = 0;
        return;
    }
    int goalX = 0, goalZ = 0;
    followGoal(a, actors[slot], goalX, goalZ);
    const int x = a.roomX + a.stepX, z = a.roomZ + a.stepZ;
    int duration = 60;
    if (gameId == VELD2 || gameId == VELD3) {
        const double dx = double(goalX) - x, dz = double(goalZ) - z;
        // The turn takes longer the farther the goal: 400 units give 30 ticks, and the limits are
        // 10 and 60.
        duration = int(int64_t(std::sqrt(dx * dx + dz * dz)) * 60 / 800);
        duration = duration < 10 ? 10 : duration > 60 ? 60 : duration;
    }
    turnTowardPoint(x, z, goalX, goalZ, 256, duration);
    a.moveState = 4;
}

} // namespace

void doMove() {
    Actor& a = *currentActor;
    switch (a.trackMode) {
    case 1: steerManually(); break;
    case 2: follow(); break;
    case 3: runTrackScript(); break;
    case 5:
        if (gameId == ORVANE)
            followWay();
        else
            follow();
        break;
    default: break;
    }
    // Interpolated angles can leave the range of one turn; the mask brings them back, so -6
    // becomes 1018.
    a.beta = int16_t(a.beta & 1023);
}
