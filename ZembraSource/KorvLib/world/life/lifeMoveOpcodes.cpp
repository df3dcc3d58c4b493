// The opcodes that turn an actor and choose how it moves: angles, turns over time, manual control,
// movement modes and TRACK scripts.
#include "data/data.h"
#include "platform/platform.h"
#include "world/world.h"
#include "world/gameData.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"
#include "world/trackMovement.h"
#include "world/worldObject.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int16_t kTrackWaitWord = 5; // the wait macro as the later games write it

} // namespace

// SET_BETA and SET_ALPHA share the actor's turn: run every pass, the angle reaches the target over
// `duration` ticks by the shortest way.
void lifeTurnTo(LifeRun& run) {
    // Both operands are read before the actor is tested, so the cursor stays in step without one.
    const int16_t target = readLifeWord();
    const int16_t duration = readLifeWord();
    if (!currentActor)
        return;
    Actor& a = *currentActor;
    int16_t& angle = run.canonical == LM_SET_ALPHA ? a.alpha : a.beta;
    if (angle == target)
        return;
    // A turn starts when none is set up or when the target has changed. Otherwise the running one
    // goes on, because starting it again every pass would keep the angle near its first value.
    // Both angles share betaInterp, so an actor can follow only one such turn at a time.
    if (a.betaInterp.duration == 0 || a.betaInterp.end != target)
        startInterpolation(angle, target, duration, a.betaInterp);
    angle = getInterpolatedAngle(a.betaInterp);
}

void lifeAngle(LifeRun&) {
    const int16_t alpha = readLifeWord();
    const int16_t beta = readLifeWord();
    const int16_t gamma = readLifeWord();
    if (!currentActor)
        return;
    currentActor->alpha = alpha;
    currentActor->beta = beta;
    currentActor->gamma = gamma;
}

void lifeCopyAngle(LifeRun&) {
    const int16_t object = readLifeWord();
    if (!currentActor || !isLifeObject(object, "COPY_ANGLE"))
        return;
    const WorldObject& o = worldObjects[size_t(object)];
    Actor& a = *currentActor;
    // An object that has an actor is read from that actor, whose angles are the current ones. Only
    // without a valid slot does its record count.
    if (o.actorIndex >= 0 && o.actorIndex < kActorSlots) {
        const Actor& source = actors[o.actorIndex];
        a.alpha = source.alpha, a.beta = source.beta, a.gamma = source.gamma;
    } else {
        a.alpha = o.alpha, a.beta = o.beta, a.gamma = o.gamma;
    }
}

void lifeManualRot(LifeRun&) {
    if (currentActor)
        manualRot(gameId == VELD1 ? 240 : 90);
}

void lifeResetMoveManual(LifeRun&) {
    // A duration of 0 is what lifeTurnTo takes for no turn set up, so its next call starts afresh
    // from the current angle.
    if (currentActor)
        currentActor->betaInterp.duration = 0;
}

void lifeMove(LifeRun&) {
    const int16_t mode = readLifeWord();
    const int16_t number = readLifeWord();
    if (currentActor)
        setTrackMode(mode, number);
}

void lifeDoMove(LifeRun&) {
    if (currentActor)
        doMove();
}

void lifeContinueTrack(LifeRun&) {
    if (!currentActor || currentActor->trackNumber < 0 || !listTrak)
        return;
    Actor& a = *currentActor;
    const uint8_t* track = listTrak->get(a.trackNumber);
    if (!track)
        return;
    const int32_t words = listTrak->sizeOf(a.trackNumber) / 2;
    // The position counts 16-bit words: a track of 10 bytes has 5 words and positions 0 to 4.
    if (a.trackPosition < 0 || a.trackPosition >= words) {
        std::printf("[LIFE] CONTINUE_TRACK: position %d is outside track %d (%s)\n", a.trackPosition, a.trackNumber,
                    countedWords(words, "word", "words").c_str());
        return;
    }
    int16_t macro;
    // Copied byte by byte because the track is a byte pointer that need not be aligned for a
    // 16-bit read.
    std::memcpy(&macro, track + 2 * a.trackPosition, 2);
    // Only a wait is stepped over, by its one word. On another macro the position stays, so
    // calling this when the track is not waiting changes nothing.
    if (macro == kTrackWaitWord)
        ++a.trackPosition;
}

void lifeUpCoorY(LifeRun&) {
    if (currentActor)
        startInterpolation(0, -2000, -1, currentActor->yInterp);
}
