// Stand-ins for the neighbours of the scripts that come later (the game loop's input copies and
// throttle, the audio's music number). Each is weak: the real definition takes its place when it
// is linked.
#include "world/life/lifeNeighbours.h"

#include "world/actor.h"

#define STAND_IN __attribute__((weak))

STAND_IN uint8_t frameJoyD = 0;
STAND_IN uint8_t frameClick = 0;
STAND_IN int16_t currentMusic = -1;

// No throttle yet: every run sees the actor's own events.
STAND_IN int32_t getThrottledAnim(int slot) { return slot >= 0 && slot < kActorSlots ? actors[slot].anim : -1; }
STAND_IN bool getThrottledEndAnim(int slot) { return slot >= 0 && slot < kActorSlots && actors[slot].endAnim != 0; }
STAND_IN bool getThrottledEndFrame(int slot) { return slot >= 0 && slot < kActorSlots && actors[slot].endFrame != 0; }
