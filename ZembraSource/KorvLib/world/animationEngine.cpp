// Starting and chaining animations, and posing a body in a frame or between two frames.
#include "world/animation.h"
#include "world/world.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/gameData.h"

#include <algorithm>

// Shared results of the two frame setters below: how long the frame lasts and how much of it has
// run. They are equal when a frame is posed in full.
int32_t animFrameDuration = 0, animFrameElapsed = 0;
// The frame's displacement so far, along the actor's own axes. Posing another actor overwrites
// these, so updateAnimation turns them by the facing right after posing.
int32_t animStepX = 0, animStepY = 0, animStepZ = 0;

namespace {

constexpr uint16_t kBodyHasBones = 0x2;
// With this flag, bones of kind 0 turn by their extra rotation instead of their transform while
// blending.
constexpr uint16_t kBodyLongBones = 0x8;
// Bytes 4-5 of a body's work area keep the tick at which its current frame started.
constexpr size_t kStartTickOffset = 4;

// An angle of 1024 units blended from p to f by e/d the shorter way round.
int16_t blendAngle(int p, int f, int e, int d) {
    // Angles wrap at 1024, so a difference beyond half a turn is blended the other way. From 1000
    // to 24 with e 1 and d 2, a is -976, which becomes 48, and the result is 1000 + 24 = 1024, the
    // same angle as 0. The result is not brought back below 1024.
    const int a = f - p;
    if (a > 512)
        return int16_t(p + e * (a - 1024) / d + 1024);
    if (a < -512)
        return int16_t(p + e * (a + 1024) / d);
    return int16_t(p + e * a / d);
}

int16_t blendLinear(int p, int f, int e, int d) { return int16_t(p + (f - p) * e / d); }

// How many bones a frame can pose on a body: no more than each of the three holds.
size_t posableBones(const AnimFrame& frame, const Animation& animation, const Body& body) {
    return std::min({frame.bones.size(), size_t(animation.boneCount), body.bones.size()});
}

void copyBone(const AnimBone& from, BodyBone& to, bool withGroup) {
    to.transformKind = from.transformKind;
    std::copy(from.transform, from.transform + 3, to.transform);
    if (withGroup) {
        to.hasExtraRotation = from.hasExtraRotation;
        std::copy(from.extraRotation, from.extraRotation + 3, to.extraRotation);
    }
}

void setStepGlobals(const AnimFrame& frame) {
    animStepX = frame.stepX;
    animStepY = frame.stepY;
    animStepZ = frame.stepZ;
}

} // namespace

uint16_t getFrameStartTick(const Body& body) {
    if (body.workArea.size() < kStartTickOffset + 2)
        return 0;
    return uint16_t(body.workArea[kStartTickOffset] | body.workArea[kStartTickOffset + 1] << 8);
}

void setFrameStartTick(Body& body, uint16_t tick) {
    // A body whose entry brought a shorter work area gets one the first time (once per body).
    if (body.workArea.size() < kStartTickOffset + 2)
        body.workArea.resize(kStartTickOffset + 2, 0);
    putU16(body.workArea.data() + kStartTickOffset, tick);
}

Body* findActorBody(int body) { return body >= 0 && listBody ? listBody->getBody(body) : nullptr; }
Animation* findActorAnimation(int anim) { return anim >= 0 && listAnim ? listAnim->getAnimation(anim) : nullptr; }

// Requests an animation for the current actor. A new one is normally queued in nextAnim, and
// updateAnimation starts it on the actor's next step. In type, bit value 1 repeats the animation,
// 2 keeps it from being interrupted and 4 starts it without a blend from the old pose; info is the
// animation that follows. Returns 0 when the request is refused or only changes the type and info
// of the running animation.
int32_t InitAnim(int anim, int type, int info) {
    Actor& a = *currentActor;
    const bool laterGame = gameId != VELD1;
    if (anim == a.anim) {
        if (a.flags & kActorAnimated) {
            a.animType = int16_t(type);
            a.animInfo = int16_t(info);
            return 0;
        }
        if (a.flags & kActorDrawn)
            releaseDrawnRect(currentActorIndex);
        a.flags |= kActorAnimated;
        Animation* animation = findActorAnimation(anim);
        Body* body = findActorBody(a.body);
        if (animation && body)
            setAnimFrame(a.frame, animation, body);
        a.animType = int16_t(type);
        a.animInfo = int16_t(info);
        if (laterGame)
            a.frame = 0;
        return 1;
    }
    // In nextAnim, -1 already means that nothing is queued, so a stop is queued as -2.
    if (anim == -1) {
        a.nextAnim = -2;
        return 1;
    }
    if (a.flags & kActorAnimated) {
        if (!laterGame) {
            if ((a.animType & 2) || (a.nextAnimType & 2))
                return 0;
            a.nextAnim = int16_t(anim);
            a.nextAnimType = int16_t(type);
            a.nextAnimInfo = int16_t(info);
            return 1;
        }
        if (a.animType & 2) {
            if (a.nextAnimType & 2)
                return 0;
            a.animInfo = int16_t(anim); // plays when the running one ends
            return 1;
        }
        a.nextAnim = int16_t(anim);
        a.nextAnimType = int16_t(type);
        a.nextAnimInfo = int16_t(info);
        a.frame = 0;
        return 1;
    }
    if (a.flags & kActorDrawn)
        releaseDrawnRect(currentActorIndex);
    a.flags |= kActorAnimated;
    Animation* animation = findActorAnimation(anim);
    Body* body = findActorBody(a.body);
    if (animation && body)
        setAnimFrame(0, animation, body);
    a.nextAnim = int16_t(anim);
    a.nextAnimType = int16_t(type);
    a.nextAnimInfo = int16_t(info);
    if (laterGame)
        a.frame = 0;
    return 1;
}

int32_t setAnimFrame(int frame, Animation* animation, Body* body) {
    if (!animation || !body || frame < 0 || frame >= animation->frameCount || size_t(frame) >= animation->frames.size())
        return 0;
    AnimFrame& f = animation->frames[size_t(frame)];
    animFrameDuration = animFrameElapsed = f.duration;
    if (!(body->flags & kBodyHasBones))
        return 0;
    // The body keeps a pointer into the animation's frames, not a copy, so those frames must stay
    // in place while the body may still blend from them.
    body->currentFrame = &f;
    setFrameStartTick(*body, uint16_t(gameTimer));
    setStepGlobals(f);
    const size_t k = posableBones(f, *animation, *body);
    const bool withGroup = body->flags & kBodyLongBones;
    for (size_t i = 0; i < k; ++i)
        copyBone(f.bones[i], body->bones[i], withGroup);
    return 1;
}

// Blends from the body's currentFrame to the given frame by the ticks since the frame's start.
// Returns 1 once its time is up, which updateAnimation stores as endFrame, and 0 while it still
// runs.
int32_t setInterpolatedAnimFrame(int frame, Animation* animation, Body* body) {
    if (!animation || !body || animation->frames.empty())
        return 0;
    if (frame < 0 || size_t(frame) >= animation->frames.size())
        frame = 0;
    AnimFrame& f = animation->frames[size_t(frame)];
    const int d = f.duration;
    if (!(body->flags & kBodyHasBones)) {
        // A body without bones has no pose to give a step; the step of an earlier actor must not
        // move this one.
        animStepX = animStepY = animStepZ = 0;
        return 0;
    }
    const size_t k = posableBones(f, *animation, *body);
    const AnimFrame* p = body->currentFrame;
    // Without a usable start pose the frame blends from itself, so it shows at once; a pose with
    // fewer than k bones would be read past its end.
    if (!p || p->bones.size() < k)
        p = &f;
    // The start tick is kept in 16 bits and the subtraction wraps with it: a start of 65530 and a
    // timer of 4 give 10.
    const int e = uint16_t(uint16_t(gameTimer) - getFrameStartTick(*body));
    // This also catches a duration of 0, so d is at least 1 in the divisions below.
    if (e >= d) {
        for (size_t i = 0; i < k; ++i)
            copyBone(f.bones[i], body->bones[i], true);
        body->currentFrame = &f;
        setFrameStartTick(*body, uint16_t(gameTimer));
        animFrameDuration = animFrameElapsed = d;
        setStepGlobals(f);
        return 1;
    }
    const bool longBones = body->flags & kBodyLongBones;
    for (size_t i = 0; i < k; ++i) {
        const AnimBone& from = p->bones[i];
        const AnimBone& to = f.bones[i];
        BodyBone& state = body->bones[i];
        state.transformKind = to.transformKind;
        if (to.transformKind == 1 || to.transformKind == 2) {
            for (int c = 0; c < 3; ++c)
                state.transform[c] = blendLinear(from.transform[c], to.transform[c], e, d);
        } else if (to.transformKind == 0 && !longBones) {
            for (int c = 0; c < 3; ++c)
                state.transform[c] = blendAngle(from.transform[c], to.transform[c], e, d);
        }
        if (!longBones)
            continue;
        // Long bones turn by their extra group: blended when both poses carry it, else the
        // frame's own group is taken as it stands.
        if (from.hasExtraRotation && to.hasExtraRotation) {
            for (int c = 0; c < 3; ++c)
                state.extraRotation[c] = blendAngle(from.extraRotation[c], to.extraRotation[c], e, d);
            state.hasExtraRotation = 1;
        } else if (to.hasExtraRotation) {
            std::copy(to.extraRotation, to.extraRotation + 3, state.extraRotation);
            state.hasExtraRotation = 1;
        }
    }
    // The step is the total since the frame began, not the change since the last call: with stepZ
    // 50, d 10 and e 3 it is 15. The caller subtracts what it has already moved.
    animStepX = e * f.stepX / d;
    animStepY = e * f.stepY / d;
    animStepZ = e * f.stepZ / d;
    animFrameDuration = d;
    animFrameElapsed = e;
    return 0;
}
