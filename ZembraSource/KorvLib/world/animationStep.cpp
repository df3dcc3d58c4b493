// One animation step of an actor: the queued animation, the pose, the move turned by the facing,
// hard boxes and other actors in the way, height changes and falls, and the end of the frame.
#include "world/animation.h"
#include "world/world.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/collision.h"
#include "world/gameState.h"

#include <algorithm>

namespace {

constexpr uint16_t kActorPushable = 0x0010;
constexpr uint16_t kActorFoundByTouch = 0x0080;
constexpr uint16_t kActorFalls = 0x0100;
constexpr int kMaxHardBoxesSeen = 16;
constexpr int kHardBoxRounds = 3;

// While a frame runs, stepX and stepZ hold its move apart from the world and room positions. This
// folds them in and lets the next step count from 0. The collision box is left alone because
// updateAnimation has already moved it.
void commitHorizontalStep(Actor& a) {
    a.worldX = int16_t(a.worldX + a.stepX);
    a.roomX = int16_t(a.roomX + a.stepX);
    a.worldZ = int16_t(a.worldZ + a.stepZ);
    a.roomZ = int16_t(a.roomZ + a.stepZ);
    a.stepX = a.stepZ = 0;
    a.stepCorrectionX = a.stepCorrectionY = a.stepCorrectionZ = 0;
}

bool isListed(const Actor& a, int slot) { return a.col[0] == slot || a.col[1] == slot || a.col[2] == slot; }

// The move (dx, dz) of the step in progress, and the box it leads to.
struct Move {
    int32_t dx = 0, dy = 0, dz = 0;
    ZV box;
};

ZV movedBox(const ZV& zv, const Move& m) {
    ZV box = zv;
    moveZv(box, m.dx, m.dy, m.dz);
    return box;
}

// Slides the move along an obstacle (given in the actor's room) and keeps the change as a
// correction of the frame's step.
void slideAlong(Actor& a, Move& m, const ZV& obstacle) {
    // The globals moveX and moveZ carry the move into resolveHardBoxCollision and its result back.
    // If 20 is wanted and 5 remains, the correction falls by 15, and the next update of an
    // animated actor leaves that distance out instead of trying it again.
    moveX = int16_t(m.dx);
    moveZ = int16_t(m.dz);
    resolveHardBoxCollision(a.zv, m.box, obstacle);
    a.stepCorrectionX = int16_t(a.stepCorrectionX + moveX - m.dx);
    a.stepCorrectionZ = int16_t(a.stepCorrectionZ + moveZ - m.dz);
    m.dx = moveX;
    m.dz = moveZ;
    m.box = movedBox(a.zv, m);
}

// An actor's box in the coordinates of another room.
ZV boxInRoom(const Actor& other, int room) {
    ZV box = other.zv;
    if (other.room != room)
        moveZvToRoom(box, other.room, room);
    return box;
}

// A slide along one box can lead into another, so the room is tested again, up to three rounds. A
// box is handled at most once per call, so two boxes cannot send the move back and forth.
void slideAlongHardBoxes(Actor& a, int slot, Move& m) {
    const RoomBox* seen[kMaxHardBoxesSeen];
    int seenCount = 0;
    for (int round = 0; round < kHardBoxRounds; ++round) {
        if (round > 0 && m.dx == 0 && m.dz == 0)
            break;
        const int hits = zvHitsRoomHardBox(m.box, a.room);
        const RoomBox* found[kMaxHardBoxHits];
        std::copy(hardBoxHits, hardBoxHits + hits, found);
        int fresh = 0;
        for (int h = 0; h < hits; ++h) {
            const RoomBox* box = found[h];
            if (std::find(seen, seen + seenCount, box) != seen + seenCount || seenCount == kMaxHardBoxesSeen)
                continue;
            seen[seenCount++] = box;
            ++fresh;
            if (box->type == kZoneValue)
                a.hardCol = int16_t(box->parameter);
            else if (box->type == 3)
                a.hardCol = 255;
            if (gameId != VELD1 && box->type == 10 && slot == cameraTargetActor)
                continue; // these boxes let the camera's actor through
            if (m.dx != 0 || m.dz != 0)
                slideAlong(a, m, box->zv);
        }
        if (fresh == 0)
            break;
    }
}

// Whether any actor but `except` stands in the box (given in `room`).
bool isPlaceTaken(const ZV& box, int room, int except) {
    for (int other = 0; other < kActorSlots; ++other) {
        const Actor& o = actors[other];
        if (other == except || o.worldObjectIndex == -1)
            continue;
        ZV moved = box;
        if (o.room != room)
            moveZvToRoom(moved, room, o.room);
        if (zvOverlap(moved, o.zv))
            return true;
    }
    return false;
}

// Handles the actors that the moved box touches: one found by touch goes to foundObject if the
// toucher has trackMode 1, a pushable one is moved along if there is room, and another one stops
// the move when testCol has bit 1. In other track modes a found-by-touch actor falls through to
// the later cases.
void touchActors(Actor& a, int slot, Move& m) {
    findActorCollisions(slot, m.box);
    const int16_t touched[3] = {a.col[0], a.col[1], a.col[2]};
    for (int16_t t : touched) {
        if (!isActorInUse(t))
            continue;
        Actor& other = actors[t];
        other.colBy = int16_t(slot);
        if ((other.flags & kActorFoundByTouch) && a.trackMode == 1) {
            foundObject(other.worldObjectIndex, 0);
        } else if (other.flags & kActorPushable) {
            ZV pushed = other.zv;
            moveZv(pushed, m.dx, 0, m.dz);
            ZV pushedHere = pushed;
            if (other.room != a.room)
                moveZvToRoom(pushedHere, other.room, a.room);
            // The push needs a place free of hard boxes, tested in the pusher's room, and free of
            // other actors, tested in the pushed actor's room. If either fails, the pusher slides
            // along the actor instead.
            if (zvHitsRoomHardBox(pushedHere, a.room) == 0 && !isPlaceTaken(pushed, other.room, t)) {
                if (other.flags & kActorDrawn)
                    releaseDrawnRect(t);
                other.flags |= kActorAnimated;
                other.worldX = int16_t(other.worldX + m.dx);
                other.roomX = int16_t(other.roomX + m.dx);
                other.worldZ = int16_t(other.worldZ + m.dz);
                other.roomZ = int16_t(other.roomZ + m.dz);
                other.zv = pushed;
            } else if (m.dx != 0 || m.dz != 0) {
                slideAlong(a, m, boxInRoom(other, a.room));
            }
        } else if ((a.testCol & 1) && (m.dx != 0 || m.dz != 0)) {
            slideAlong(a, m, boxInRoom(other, a.room));
        }
    }
}

// Actors that the move would jump over in one step stop it too.
void stopAtCrossedActors(Actor& a, int slot, Move& m) {
    // A step longer than an obstacle is thick can leave neither the old nor the new box
    // overlapping it, so a test of the new box alone misses it.
    for (int other = 0; other < kActorSlots; ++other) {
        Actor& o = actors[other];
        if (other == slot || o.worldObjectIndex == -1 || (o.flags & (kActorPushable | kActorFoundByTouch)))
            continue;
        const ZV obstacle = boxInRoom(o, a.room);
        if (!moveCrossesZv(a.zv, m.box, obstacle))
            continue;
        slideAlong(a, m, obstacle);
        o.colBy = int16_t(slot);
        if (!isListed(a, other)) {
            for (int16_t& c : a.col)
                if (c == -1) {
                    c = int16_t(other);
                    break;
                }
        }
    }
}

void checkFall(Actor& a, int slot) {
    // Up is negative y, so an actor no more than 10 units above level 0 of the room counts as
    // standing.
    if (a.roomY >= -10) {
        a.falling = 0;
        return;
    }
    ZV below = a.zv;
    below.y2 += 100;
    bool resting = zvHitsRoomHardBox(below, a.room) > 0;
    for (int other = 0; other < kActorSlots; ++other) {
        Actor& o = actors[other];
        if (other == slot || o.worldObjectIndex == -1 || !zvOverlap(boxInRoom(o, a.room), below))
            continue;
        o.colBy = int16_t(slot);
        resting = true;
    }
    if (resting)
        a.falling = 0;
    else
        startInterpolation(0, 2000, 40, a.yInterp);
}

void startQueuedAnimation(Actor& a, int slot, Body* body) {
    // Bit value 4 asks for a start without a blend: with currentFrame null,
    // setInterpolatedAnimFrame uses the new frame as its own start pose.
    if (a.nextAnimType & 4) {
        if (body) {
            body->currentFrame = nullptr;
            setFrameStartTick(*body, uint16_t(gameTimer));
        }
        a.nextAnimType = int16_t(a.nextAnimType & ~4);
    } else {
        // The step of an unfinished frame has not been committed by endFrame, so it is committed
        // here and the new animation's step counts from 0.
        if (a.endFrame == 0)
            commitHorizontalStep(a);
        takePoseSnapshot(body);
    }
    a.anim = a.nextAnim;
    a.animType = a.nextAnimType;
    a.animInfo = a.nextAnimInfo;
    a.nextAnim = -1;
    a.nextAnimType = 0;
    a.nextAnimInfo = -1;
    a.endAnim = 0;
    a.frame = 0;
    if (gameId == VELD2)
        resetLifeThrottleEvents(slot, false);
    if (const Animation* animation = findActorAnimation(a.anim))
        a.frameCount = int16_t(animation->frameCount);
}

void endFrame(Actor& a, int slot) {
    if (!a.endFrame) {
        // An actor moving without an animation repeats its speed ramp. The step must be committed
        // before the ramp restarts, because the ramp's value is the total moved since its start.
        if (a.anim == -1 && a.moveState != 0 && a.speedInterp.duration == 0) {
            commitHorizontalStep(a);
            startInterpolation(0, a.moveState, 30, a.speedInterp);
        }
        a.endAnim = 0;
        return;
    }
    a.frame = int16_t(a.frame + 1);
    if (a.frame >= a.frameCount) {
        a.endAnim = 1;
        a.frame = 0;
        if (!(a.animType & 1) && a.nextAnim == -1) {
            // With bit value 2 still set, InitAnim could refuse or defer the follower. A follower
            // of -1 makes it queue a stop.
            a.animType = int16_t(a.animType & ~2);
            const int follower = a.animInfo;
            InitAnim(follower, 1, -1);
            // The second and third games hold the last frame until the follower starts.
            if ((gameId == VELD2 || gameId == VELD3) && a.frameCount > 0) {
                a.frame = int16_t(a.frameCount - 1);
                a.endFrame = 0;
            }
            if (gameId == VELD2)
                setLifeThrottlePendingAnim(slot, follower);
        }
    }
    commitHorizontalStep(a);
}

} // namespace

// Gives the value at the current tick: from 0 to 2000 over 40 ticks, it is 500 after 10. The first
// call past the duration sets it to 0, which means finished, so callers read duration to see
// whether the change still runs.
int32_t getInterpolatedValue(Interpolation& record) {
    if (record.duration == 0)
        return record.end;
    const int64_t elapsed = int64_t(gameTimer) - record.startTick;
    if (elapsed > record.duration) {
        record.duration = 0;
        return record.end;
    }
    return int32_t(record.start + (int64_t(record.end) - record.start) * elapsed / record.duration);
}

// Tells whether the box went from one side of the obstacle to the other. With an obstacle from x
// 100 to 150, a box going from 40..90 to 160..210 overlaps it at neither end but crosses it, since
// 90 <= 100 and 160 >= 150. On the other horizontal axis it must overlap the obstacle before or
// after the move; height is judged by the box after the move.
bool moveCrossesZv(const ZV& before, const ZV& after, const ZV& obstacle) {
    if (!(after.y1 < obstacle.y2 && obstacle.y1 < after.y2))
        return false;
    const bool overlapsX =
        (before.x1 < obstacle.x2 && obstacle.x1 < before.x2) || (after.x1 < obstacle.x2 && obstacle.x1 < after.x2);
    const bool overlapsZ =
        (before.z1 < obstacle.z2 && obstacle.z1 < before.z2) || (after.z1 < obstacle.z2 && obstacle.z1 < after.z2);
    const bool throughX =
        (before.x2 <= obstacle.x1 && after.x1 >= obstacle.x2) || (before.x1 >= obstacle.x2 && after.x2 <= obstacle.x1);
    const bool throughZ =
        (before.z2 <= obstacle.z1 && after.z1 >= obstacle.z2) || (before.z1 >= obstacle.z2 && after.z2 <= obstacle.z1);
    return (throughX && overlapsZ) || (throughZ && overlapsX);
}

// One update of currentActor. The order matters: the queued animation starts first, the pose or
// speed gives the step, obstacles cut it down, and only then do box and step advance and a
// finished frame get committed.
void updateAnimation() {
    Actor& a = *currentActor;
    const int slot = currentActorIndex;
    Body* body = findActorBody(a.body);

    if (a.nextAnim == -2) {
        stopActorAnimation(slot);
        a.nextAnim = -1;
        a.nextAnimType = 0;
        a.nextAnimInfo = -1;
        a.endAnim = 1;
        return;
    }
    if (a.nextAnim >= 0)
        startQueuedAnimation(a, slot, body);

    // Taken before the collision tests rewrite col, so that the end of the update can tell which
    // actors are no longer touched.
    const int16_t colBefore[3] = {a.col[0], a.col[1], a.col[2]};
    Move m;
    bool still = false; // no animation and no speed: the actor only feels what touches it
    if (a.anim == -1) {
        a.endFrame = 0;
        if (a.moveState == 0) {
            findActorCollisions(slot, a.zv);
            for (int16_t t : a.col)
                if (isActorInUse(t))
                    actors[t].colBy = int16_t(slot);
            still = true;
        } else {
            animStepX = animStepY = 0;
            animStepZ = getInterpolatedValue(a.speedInterp);
            int32_t rz = 0, rx = 0;
            rotatePoint(a.beta, 0, animStepZ, &rz, &rx);
            m.dx = rx - a.stepX;
            m.dz = rz - a.stepZ;
        }
    } else {
        Animation* animation = findActorAnimation(a.anim);
        if (animation && (a.frame < 0 || a.frame >= animation->frameCount))
            a.frame = 0;
        // Without a body or an animation the frame events keep going as they were: an actor hidden
        // with body -1 still plays its animation to its end.
        if (animation && body)
            a.endFrame = int16_t(setInterpolatedAnimFrame(a.frame, animation, body));
        else
            animStepX = animStepY = animStepZ = 0; // no pose, so no step of another actor's frame
        if (a.moveState != 0) {
            if (a.speedInterp.duration == 0)
                startInterpolation(0, a.moveState, 30, a.speedInterp);
            animStepZ += getInterpolatedValue(a.speedInterp);
        }
        int32_t rz = 0, rx = 0;
        rotatePoint(a.beta, animStepX, animStepZ, &rz, &rx);
        // The turned step is the frame's total, so what was already moved is subtracted and what
        // obstacles took away stays out. With rx 30, a correction of -5 and stepX 12, dx is 13.
        m.dx = a.stepCorrectionX + rx - a.stepX;
        m.dz = a.stepCorrectionZ + rz - a.stepZ;
    }

    if (!still) {
        // A duration of -1 makes the whole height change in one update.
        if (a.yInterp.duration == -1) {
            m.dy = a.yInterp.end - a.stepY;
            a.yInterp = Interpolation{};
        } else if (a.yInterp.duration != 0) {
            m.dy = getInterpolatedValue(a.yInterp) - a.stepY;
        }
    }

    if (m.dx == 0 && m.dy == 0 && m.dz == 0) {
        if (gameId == ORVANE)
            a.col[0] = a.col[1] = a.col[2] = -1;
    } else {
        m.box = movedBox(a.zv, m);
        // Without bit 1 of testCol the actor passes through hard boxes, and hardCol only tells
        // whether it is in one.
        if (a.testCol & 1)
            slideAlongHardBoxes(a, slot, m);
        else
            a.hardCol = int16_t(zvHitsRoomHardBox(m.box, a.room) > 0 ? 1 : 0);
        touchActors(a, slot, m);
        if ((a.testCol & 1) && (m.dx != 0 || m.dz != 0))
            stopAtCrossedActors(a, slot, m);
        a.stepX = int16_t(a.stepX + m.dx);
        a.stepY = int16_t(a.stepY + m.dy);
        a.stepZ = int16_t(a.stepZ + m.dz);
        moveZv(a.zv, m.dx, m.dy, m.dz);
    }

    // A height change enters the position only when its interpolation is over. Fall checks wait
    // for that too, so a running fall is not restarted.
    if (a.yInterp.duration == 0) {
        a.worldY = int16_t(a.worldY + a.stepY);
        a.roomY = int16_t(a.roomY + a.stepY);
        a.stepY = 0;
        if (a.flags & kActorFalls)
            checkFall(a, slot);
    } else if (a.yInterp.duration != -1 && (a.flags & kActorFalls)) {
        a.falling = 1;
    }

    // touchActors sets an actor it pushes to animated; once a pushable actor is no longer touched,
    // it is stopped here.
    for (int16_t t : colBefore)
        if (isActorInUse(t) && (actors[t].flags & kActorPushable) && !isListed(a, t)) {
            stopActorAnimation(t);
        }

    endFrame(a, slot);
}
