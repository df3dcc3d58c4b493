// The player's own steering: the half turn, turning left and right, walking, running and backing.
#include "world/trackMovement.h"
#include "world/world.h"

#include "frontend/frontend.h"
#include "platform/platform.h"

// Turns the frame's joystick bits into the current actor's heading (beta), turnState and
// moveState. steerManually first offers the frame to stepHalfTurn, and while a half turn runs for
// this actor nothing else is steered. Otherwise the stick or the left and right bits change the
// heading, mostly through the actor's betaInterp, and forward and back then choose the moveState.
// The half turn and the last forward tick are globals, so one half turn is remembered at a time.
// manualRot turns the actor without touching moveState.
bool halfTurnKeyLatch = false;
int32_t halfTurnActor = -1;
int32_t halfTurnBeta = 0;
int32_t halfTurnStartTick = 0;
int32_t lastForwardTick = 0;

namespace {

constexpr uint8_t kJoyForward = kJoyUp, kJoyBack = kJoyDown;
constexpr uint8_t kJoyAnyTurn = kJoySideways | 0x30; // left, right and the two other turning bits
constexpr int kHalfTurnTicks = 18;

// Left or right held: a quarter turn over `duration` ticks, started when no turn runs.
void turnByInput(int direction, int duration, bool restartOnChange) {
    Actor& a = *currentActor;
    // A change of direction drops the running quarter turn, so the new one starts from the present
    // heading instead of waiting for the old one.
    if (restartOnChange && a.turnState != direction)
        a.betaInterp.duration = 0;
    a.turnState = int16_t(direction);
    if (a.betaInterp.duration == 0)
        startInterpolation(a.beta, a.beta + direction * 256, duration, a.betaInterp);
    a.beta = getInterpolatedAngle(a.betaInterp);
}

// Returns whether a half turn runs for the current actor (and then steps it).
bool stepHalfTurn() {
    Actor& a = *currentActor;
    const bool held = (frameJoyD & kJoyBack) && (frameJoyD & kJoyRun);
    if (held) {
        // The latch lets one press start one half turn: holding both keys past its end starts no
        // second turn until one of them is released.
        if (!halfTurnKeyLatch) {
            halfTurnKeyLatch = true;
            if (halfTurnActor != currentActorIndex) {
                halfTurnActor = currentActorIndex;
                halfTurnBeta = a.beta;
                halfTurnStartTick = gameTimer;
            }
        }
    } else {
        halfTurnKeyLatch = false;
    }
    if (halfTurnActor != currentActorIndex)
        return false;
    // Walking and any quarter turn are cancelled, so neither carries on once the half turn ends.
    a.moveState = 0;
    a.betaInterp.duration = 0;
    const int32_t elapsed = gameTimer - halfTurnStartTick;
    if (elapsed < kHalfTurnTicks) {
        a.turnState = 1;
        // Linear over 18 ticks: after 9 ticks 9 * 512 / 18 = 256 has been added, a quarter turn.
        a.beta = int16_t((halfTurnBeta + elapsed * 512 / kHalfTurnTicks) & 1023);
    } else {
        a.turnState = 0;
        // Taking 512 off gives the same heading as adding it, since 1024 is a full turn: from 100
        // both end at 612.
        a.beta = int16_t((halfTurnBeta - 512) & 1023);
        halfTurnActor = -1;
    }
    return true;
}

} // namespace

void steerManually() {
    if (stepHalfTurn())
        return;
    Actor& a = *currentActor;
    const bool stickTurned = turnPlayerTowardStick();
    if (!stickTurned) {
        const int duration = a.moveState != 0 ? 40 : 20;
        if (frameJoyD & kJoyLeft)
            turnByInput(1, duration, true);
        else if (frameJoyD & kJoyRight)
            turnByInput(-1, duration, true);
        else if (!(frameJoyD & kJoyAnyTurn)) {
            a.turnState = 0;
            a.betaInterp.duration = 0;
        }
    }
    if (frameJoyD & kJoyForward) {
        // lastForwardTick is renewed on each frame that forward is held, so a gap under 10 ticks
        // also fits plain walking. Excluding state 4 leaves the real second press, made after a
        // release put the state back to 0.
        const bool pressedAgain = !stickTurned && gameTimer - lastForwardTick < 10 && a.moveState != 4;
        if ((frameJoyD & kJoyRun) || pressedAgain)
            a.moveState = 5;
        else if (a.moveState == 0 || a.moveState == -1)
            a.moveState = 4;
        lastForwardTick = gameTimer;
    } else {
        a.moveState = 0;
    }
    // Back is tested last and wins over forward: states 4 and 5 set just above become -1.
    if ((frameJoyD & kJoyBack) && (a.moveState == 0 || a.moveState >= 4))
        a.moveState = -1;
}

void manualRot(int duration) {
    Actor& a = *currentActor;
    // Turning on the spot takes half the ticks of turning on the move.
    const int ticks = a.moveState == 0 ? duration / 2 : duration;
    if (frameJoyD & kJoyLeft)
        turnByInput(1, ticks, false);
    else if (frameJoyD & kJoyRight)
        turnByInput(-1, ticks, false);
    else if (!(frameJoyD & kJoyAnyTurn)) {
        a.turnState = 0;
        a.betaInterp.duration = 0;
    }
}
