// The opcodes that choose an actor's animation and body, the hybrid (sprite) animations included.
#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"
#include "world/animation.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"
#include "world/worldObject.h"

namespace {

// These are the type argument of InitAnim. lifeAnimHybrid also stores the first two directly in
// animType.
constexpr int kTypeOnce = 0;
constexpr int kTypeRepeat = 1;
constexpr int kTypeOnceUninterrupted = 2;
constexpr int kTypeOnceFromStart = 4;

} // namespace

// Chooses from the move state and the animation now playing, so it is meant to be called again as
// the actor moves: some changes need an in-between animation and finish on a later call.
void animMove(int stand, int walk, int run, int stop, int walkBackward, int turnRight, int turnLeft) {
    if (!currentActor)
        return;
    const Actor& a = *currentActor;
    switch (a.moveState) {
    case 5: InitAnim(run, kTypeRepeat, -1); break;
    case 4: InitAnim(walk, kTypeRepeat, -1); break;
    // Going backward from a walk first plays stand once with walkBackward to follow; a run first
    // plays stop, then stand. When the animation is neither walk nor run, walkBackward repeats.
    case -1:
        if (a.anim == walk)
            InitAnim(stand, kTypeOnce, walkBackward);
        else if (a.anim == run)
            InitAnim(stop, kTypeOnce, stand);
        else
            InitAnim(walkBackward, kTypeRepeat, -1);
        break;
    case 0:
        // Checked ahead of the turn state, so a moving actor gets its stop animation before it can
        // turn on the spot.
        if (a.anim == walk || a.anim == run) {
            InitAnim(stop, kTypeOnce, stand);
            break;
        }
        switch (a.turnState) {
        case 0: InitAnim(stand, kTypeRepeat, -1); break;
        case 1:
        case 2: InitAnim(turnLeft, kTypeOnce, stand); break;
        case -1:
        case -2: InitAnim(turnRight, kTypeOnce, stand); break;
        default: break;
        }
        break;
    default: break; // a speed a script gave: the animation stays
    }
}

// Shared by three opcodes with the same two words, which differ in the type given to InitAnim.
void lifeAnimOnce(LifeRun& run) {
    const int16_t anim = readLifeWord();
    int16_t info = readLifeWord();
    if (!currentActor)
        return;
    // Handled before the test for -1 below, so for this opcode an animation of -1 goes on to
    // InitAnim like another number.
    if (run.canonical == LM_ANIM_ALL_ONCE) {
        // Third game: one of its scripts chains the wrong animation after this one.
        if (gameId == VELD3 && anim == 892 && info == 649 && currentActor->body == 365)
            info = 650;
        InitAnim(anim, kTypeOnceUninterrupted, info);
        return;
    }
    // Clears the animation by writing the fields directly, without InitAnim; nextAnim gets -2,
    // which the END_ANIM test does not count as a waiting animation.
    if (anim == -1) {
        currentActor->anim = -1;
        currentActor->nextAnim = -2;
        return;
    }
    InitAnim(anim, run.canonical == LM_ANIM_RESET ? kTypeOnceFromStart : kTypeOnce, info);
}

void lifeAnimRepeat(LifeRun&) {
    const int16_t anim = readLifeWord();
    if (currentActor)
        InitAnim(anim, kTypeRepeat, -1);
}

void lifeAnimMove(LifeRun&) {
    int16_t w[7];
    for (int16_t& word : w)
        word = readLifeWord();
    // No actor check is needed here, as animMove makes it after the seven words are consumed.
    animMove(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
}

void lifeBody(LifeRun&) {
    const int16_t body = int16_t(evalVar());
    if (!currentActor)
        return;
    // The world object is updated even if the actor already shows this body, because the two can
    // differ.
    if (WorldObject* object = lifeActorWorldObject("BODY"))
        object->body = body;
    Actor& a = *currentActor;
    // An unchanged body needs neither a new pose nor a camera refresh.
    if (a.body == body)
        return;
    a.body = body;
    Animation* animation = a.anim >= 0 ? findActorAnimation(a.anim) : nullptr;
    Body* posed = body >= 0 ? findActorBody(body) : nullptr;
    // An animated actor is posed at its current frame with interpolation and needs no camera
    // refresh. The others fall through to the refresh, posed first in the second and third games.
    if (a.flags & kActorAnimated) {
        if (animation && posed)
            setInterpolatedAnimFrame(a.frame, animation, posed);
        return;
    }
    if ((gameId == VELD2 || gameId == VELD3) && animation && posed)
        setAnimFrame(a.frame, animation, posed);
    needCameraRefresh = 1;
}

void lifeBodyReset(LifeRun&) {
    const int16_t body = int16_t(evalVar());
    const int16_t anim = int16_t(evalVar());
    if (!currentActor)
        return;
    if (WorldObject* object = lifeActorWorldObject("BODY_RESET")) {
        object->body = body;
        object->anim = anim;
    }
    Actor& a = *currentActor;
    a.body = body;
    // Without the animated flag the new animation is recorded in the world object only; the
    // actor's own anim stays as it was.
    if (!(a.flags & kActorAnimated)) {
        needCameraRefresh = 1;
        return;
    }
    // Looks up the animation the actor still has, so the new body is posed on frame 0 of the old
    // animation before InitAnim starts the new one. Swapping the two steps would change that pose.
    Animation* animation = a.anim >= 0 ? findActorAnimation(a.anim) : nullptr;
    Body* posed = body >= 0 ? findActorBody(body) : nullptr;
    setAnimFrame(0, animation, posed);
    InitAnim(anim, kTypeOnceFromStart, -1);
}

// For a hybrid actor, anim and body hold the two numbers that select a sprite sequence, not a
// skeleton animation and a model.
void lifeAnimHybrid(LifeRun& run) {
    const int16_t anim = readLifeWord();
    const int16_t sequence = readLifeWord();
    if (!currentActor)
        return;
    Actor& a = *currentActor;
    // A script that repeats this opcode every frame must not restart the sequence, so the same
    // pair is ignored.
    if (a.anim == anim && a.body == sequence)
        return;
    a.anim = anim;
    a.body = sequence;
    a.hybridStartTick = gameTimer;
    a.frame = 0;
    // Either number being -1 switches the actor off: all its flags are cleared, not only the
    // hybrid one.
    if (anim == -1 || sequence == -1) {
        a.frameCount = 0;
        a.flags = 0;
        return;
    }
    // Without loaded hybrid data the sequence has no frames.
    a.frameCount = int16_t(listHyb ? getSpriteSequenceFrameCount(*listHyb, anim, sequence) : 0);
    a.animInfo = -1;
    a.animType = int16_t(run.canonical == LM_ANIM_HYBRIDE_ONCE ? kTypeOnce : kTypeRepeat);
    a.flags |= kActorHybrid;
}
