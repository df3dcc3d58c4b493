// Steering of actors: manual control, following another object, TRACK scripts and the fifth
// game's pursuit ways. Steering sets the facing and the speed; the animation step moves.
#pragma once
#include <cstdint>

// Manual control: the half turn (back and run together) and the last press of forward.
extern bool halfTurnKeyLatch;
extern int32_t halfTurnActor; // -1 when no half turn runs
extern int32_t halfTurnBeta;
extern int32_t halfTurnStartTick;
extern int32_t lastForwardTick;
// Fourth game: per actor slot, the tick of the last rate-limited TRACK macro.
extern int32_t trackMacroTicks[50];
// What a new game or a load sets those last ticks to: long before any clock, so nothing waits.
constexpr int32_t kLongAgoTick = -(1 << 20);

// TRACK macros by this engine's numbers (the first game's); the later games' words are mapped.
enum TrackMacro : int {
    kTrackWarp = 0,
    kTrackGotoPos = 1,
    kTrackEnd = 2,
    kTrackRewind = 3,
    kTrackMark = 4,
    kTrackWalk = 5,
    kTrackRun = 6,
    kTrackStop = 7,
    kTrackBackward = 8,
    kTrackTurnTo = 9,
    kTrackCollisionsOff = 10,
    kTrackCollisionsOn = 11,
    kTrackZonesOff = 13,
    kTrackZonesOn = 14,
    kTrackGotoPos3d = 15,
    kTrackStorePos = 16,
    kTrackSlopeX = 17,
    kTrackSlopeZ = 18,
    kTrackSetAngles = 19,
    kTrackWait = 21,
};

// One steering step of the current actor by its track mode.
void doMove();
// The manual step of the current actor (track mode 1): half turn, turning and speed by the input.
void steerManually();
// Turns the current actor by the left and right input over `duration` ticks (half while it stands).
void manualRot(int duration);
// The fifth game's pursuit step (track mode 5).
void followWay();
// -1, 0 or 1: on which side of the facing from (x, z) the point (tx, tz) lies; 0 straight ahead.
int sideOfPoint(int x, int z, int beta, int tx, int tz);
// The macro number that a TRACK word stands for in the current game.
int mapTrackMacro(int word);
// The TRACK step of the current actor (track mode 3).
void runTrackScript();
// Turns the current actor toward a point, seen from (x, z), by `amount` over `duration` ticks.
void turnTowardPoint(int x, int z, int tx, int tz, int amount, int duration);
