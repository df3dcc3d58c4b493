// TRACK scripts: words of macros and operands that warp, steer, turn, climb and mark an actor.
#include "world/trackMovement.h"
#include "world/world.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/collision.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/gameState.h"

#include <cstdio>
#include <cstdlib>

int32_t trackMacroTicks[50] = {};

namespace {

constexpr int kArrivedDistance = 400;
constexpr int kMacroRateTicks = 5;

// The words each macro takes, its own included.
int macroWords(int macro) {
    switch (macro) {
    case kTrackWarp: return 5;
    case kTrackGotoPos: return 4;
    case kTrackMark: return 2;
    case kTrackTurnTo: return 2;
    case kTrackGotoPos3d: return 6;
    case kTrackSlopeX:
    case kTrackSlopeZ:
    case kTrackSetAngles: return 4;
    // Unknown macros also count as one word, so they pass the length check and reach the message
    // in runTrackScript.
    default: return 1;
    }
}

// The fourth game lets these instant macros run once per five ticks of an actor.
bool isRateLimited(int macro) {
    switch (macro) {
    case kTrackWarp:
    case kTrackEnd:
    case kTrackRewind:
    case kTrackMark:
    case kTrackStop:
    case kTrackCollisionsOff:
    case kTrackCollisionsOn:
    case kTrackZonesOff:
    case kTrackZonesOn:
    case kTrackStorePos:
    case kTrackSetAngles: return true;
    default: return false;
    }
}

// setTrackMode is not told which actor to change, so callers pass the current one.
void endTrack(Actor& a) {
    a.moveState = 0;
    a.trackNumber = -1;
    setTrackMode(0, 0);
}

// A point of another room in the actor's room (y the other way round, as rooms keep it).
void rebase(const Actor& a, int room, int& x, int& y, int& z) {
    // The coordinates stay as they are when the rooms are the same or either is not found. Room
    // positions are in tens of units: with the other room's worldZ at 20 and the own at 50, z
    // grows by 300.
    if (room == a.room)
        return;
    const Room* from = findRoom(room);
    const Room* own = findRoom(a.room);
    if (!from || !own)
        return;
    x += (from->worldX - own->worldX) * 10;
    y += (own->worldY - from->worldY) * 10;
    z += (own->worldZ - from->worldZ) * 10;
}

void warp(Actor& a, int room, int x, int y, int z) {
    // For the actor the camera follows, the change of room is also requested; the actor itself is
    // moved at once either way.
    if (currentActorIndex == cameraTargetActor) {
        changeRoomRequested = 1;
        newRoom = room;
    }
    a.room = int16_t(room);
    // The old position must be taken off the box before roomX, roomY and roomZ are overwritten.
    // Adding the new one further down then keeps the box's size and its offset from the actor.
    moveZv(a.zv, -(a.roomX + a.stepX), -(a.roomY + a.stepY), -(a.roomZ + a.stepZ));
    a.roomX = int16_t(x);
    a.roomY = int16_t(y);
    a.roomZ = int16_t(z);
    roomToCurrentRoom(room, a.roomX, a.roomY, a.roomZ, a.worldX, a.worldY, a.worldZ);
    moveZv(a.zv, a.roomX + a.stepX, a.roomY + a.stepY, a.roomZ + a.stepZ);
    a.moveState = a.turnState = 0;
    // A turn begun before the warp must not go on after it.
    a.betaInterp.duration = 0;
}

// Moves the actor's height (room, world and box) by a change.
void lift(Actor& a, int change) {
    a.worldY = int16_t(a.worldY + change);
    a.roomY = int16_t(a.roomY + change);
    a.zv.y1 += change;
    a.zv.y2 += change;
}

// SLOPE_X and SLOPE_Z: the height follows the line from the stored point to the goal along one
// axis; true once the goal's height is reached.
bool slope(Actor& a, bool alongX, int x, int y, int z) {
    // Within 100 units the height snaps to the goal. The pending vertical step is dropped first,
    // or it would be added on top of the final height.
    if (std::abs(a.roomY + a.stepY - y) <= 100) {
        a.stepY = 0;
        lift(a, y - a.worldY);
        return true;
    }
    // The start of the slope is the world object's position, which kTrackStorePos writes. An actor
    // without a world object starts from its own height and from 0 along the axis.
    const WorldObject* stored = a.worldObjectIndex >= 0 && a.worldObjectIndex < int(worldObjects.size())
                                    ? &worldObjects[size_t(a.worldObjectIndex)]
                                    : nullptr;
    const int startY = stored ? stored->y : a.roomY;
    const int start = stored ? (alongX ? stored->x : stored->z) : 0;
    const int goal = alongX ? x : z;
    const int here = alongX ? a.roomX + a.stepX : a.roomZ + a.stepZ;
    // From 1000 to 3000 with heights 0 and -800, an actor at 1500 gets 500 * -800 / 2000 = -200.
    // The product is 64-bit so that it cannot overflow, and equal start and goal would divide by
    // zero.
    const int height = goal == start ? startY : int(startY + int64_t(here - start) * (y - startY) / (goal - start));
    lift(a, int16_t(height) - a.worldY);
    turnTowardPoint(a.roomX + a.stepX, a.roomZ + a.stepZ, x, z, 256, 60);
    return false;
}

} // namespace

// Outside the first game, words 0 to 4 keep their numbers, 5 is the wait and the rest move up by
// three: 6 becomes kTrackTurnTo (9) and 10 becomes kTrackZonesOff (13).
int mapTrackMacro(int word) {
    if (gameId == VELD1 || word < 5)
        return word;
    return word == 5 ? kTrackWait : word + 3;
}

// Runs at most one macro per call. Those that take time leave trackPosition where it is and are
// run again on the next call until their goal is reached; the count given to advance must agree
// with macroWords.
void runTrackScript() {
    if (frameTicks == 0)
        return;
    Actor& a = *currentActor;
    const int slot = currentActorIndex;
    const uint8_t* bytes = listTrak ? listTrak->get(a.trackNumber) : nullptr;
    if (!bytes) {
        std::printf("[TRACK] Track %d of object %d not found: the track ends\n", a.trackNumber, a.worldObjectIndex);
        endTrack(a);
        return;
    }
    EntryReader in(bytes, size_t(listTrak->sizeOf(a.trackNumber)));
    // trackPosition counts 16-bit words while the reader takes bytes; a negative position reads
    // from the start.
    const size_t at = size_t(a.trackPosition < 0 ? 0 : a.trackPosition) * 2;
    const int word = in.s16At(at);
    const int macro = mapTrackMacro(word);
    // The whole macro must lie inside the entry before any operand is read. A kTrackGotoPos at
    // word 10 needs bytes 20 to 27.
    if (in.failed || !in.holds(at, size_t(macroWords(macro)) * 2)) {
        std::printf("[TRACK] Track %d of object %d ends inside a macro at word %d: the track ends\n", a.trackNumber,
                    a.worldObjectIndex, a.trackPosition);
        endTrack(a);
        return;
    }
    // A macro that comes too early returns without advancing, so it is tried again on a later call
    // and not skipped. The slot is checked because it indexes the 50 stored ticks.
    if (gameId == VELD3 && isRateLimited(macro) && slot >= 0 && slot < 50) {
        if (gameTimer - trackMacroTicks[slot] < kMacroRateTicks)
            return;
        trackMacroTicks[slot] = gameTimer;
    }
    auto operand = [&](int n) { return int(in.s16At(at + size_t(n) * 2)); };
    auto advance = [&](int words) { a.trackPosition = int16_t(a.trackPosition + words); };
    switch (macro) {
    case kTrackWarp:
        warp(a, operand(1), operand(2), operand(3), operand(4));
        advance(5);
        break;
    // This macro has no height operand; y is there for rebase and is then ignored.
    case kTrackGotoPos: {
        int x = operand(2), y = 0, z = operand(3);
        rebase(a, operand(1), x, y, z);
        if (getTrackDistance(a.roomX + a.stepX, a.roomZ + a.stepZ, x, z) < kArrivedDistance)
            advance(4);
        else
            turnTowardPoint(a.roomX + a.stepX, a.roomZ + a.stepZ, x, z, 64, 15);
        break;
    }
    case kTrackEnd: endTrack(a); break;
    // The first macro runs on the next call, so a script that loops cannot hold up this one.
    case kTrackRewind: a.trackPosition = 0; break;
    case kTrackMark:
        a.mark = int16_t(operand(1));
        advance(2);
        break;
    case kTrackWalk:
    case kTrackRun:
    case kTrackStop:
    case kTrackBackward: {
        // Indexed by the macro's distance from kTrackWalk, so the order must follow the enum:
        // kTrackBackward is 8 - 5 = 3, which gives -1.
        static const int16_t speeds[] = {4, 5, 0, -1};
        a.moveState = speeds[macro - kTrackWalk];
        advance(1);
        break;
    }
    case kTrackTurnTo: {
        const int angle = operand(1);
        a.turnState = ((a.beta - angle) & 1023) > 512 ? 1 : -1;
        // Started once; later calls find a duration set and carry on with the same turn.
        if (a.betaInterp.duration == 0)
            startInterpolation(a.beta, angle, 120, a.betaInterp);
        a.beta = getInterpolatedAngle(a.betaInterp);
        // Compared within one turn, since the operand may lie outside 0 to 1023: -24 and 1000 are
        // the same angle.
        if ((a.beta & 1023) == (angle & 1023)) {
            a.turnState = 0;
            advance(2);
        }
        break;
    }
    case kTrackCollisionsOff:
        // Only bit 0 is switched; the other bits of testCol are kept.
        a.testCol = int16_t(a.testCol & ~1);
        advance(1);
        break;
    case kTrackCollisionsOn:
        a.testCol = int16_t(a.testCol | 1);
        advance(1);
        break;
    case kTrackZonesOff:
        a.flags &= uint16_t(~kActorSceneZones);
        advance(1);
        break;
    case kTrackZonesOn:
        a.flags |= kActorSceneZones;
        advance(1);
        break;
    case kTrackGotoPos3d: {
        int x = operand(2), y = operand(3), z = operand(4);
        rebase(a, operand(1), x, y, z);
        // Both the height and the horizontal distance must be close, so an actor right above or
        // below the point goes on climbing.
        if (std::abs(y - a.roomY) <= 100 && getTrackDistance(a.roomX + a.stepX, a.roomZ + a.stepZ, x, z) < kArrivedDistance) {
            advance(6);
            break;
        }
        // What is interpolated is the remaining change in height, from 0, and not the height
        // itself. It is started when none is running, so repeated calls do not restart the climb.
        if (a.yInterp.duration == 0)
            startInterpolation(0, y - a.stepY - a.roomY, operand(5), a.yInterp);
        turnTowardPoint(a.roomX + a.stepX, a.roomZ + a.stepZ, x, z, 256, 60);
        break;
    }
    case kTrackStorePos:
        // This is the point from which a later slope macro measures. An actor without a world
        // object stores nothing, but the script still moves on.
        if (a.worldObjectIndex >= 0 && a.worldObjectIndex < int(worldObjects.size())) {
            WorldObject& o = worldObjects[size_t(a.worldObjectIndex)];
            o.x = int16_t(a.roomX + a.stepX);
            o.y = int16_t(a.roomY + a.stepY);
            o.z = int16_t(a.roomZ + a.stepZ);
        }
        advance(1);
        break;
    case kTrackSlopeX:
    case kTrackSlopeZ:
        if (slope(a, macro == kTrackSlopeX, operand(1), operand(2), operand(3)))
            advance(4);
        break;
    case kTrackSetAngles:
        a.alpha = int16_t(operand(1));
        a.beta = int16_t(operand(2));
        a.gamma = int16_t(operand(3));
        a.turnState = 0;
        advance(4);
        break;
    // The position is not advanced, so the actor stands here until something outside this script
    // changes its track or position.
    case kTrackWait: a.moveState = 0; break;
    default: {
        // The position stays on the macro: say so once, not every pass.
        static int loggedTrack = -1, loggedPosition = -1;
        if (loggedTrack != a.trackNumber || loggedPosition != a.trackPosition) {
            std::printf("[TRACK] Unknown track macro %X\n", unsigned(macro));
            loggedTrack = a.trackNumber;
            loggedPosition = a.trackPosition;
        }
        break;
    }
    }
}
