// What the scripts read of their neighbours that is not built yet: this pass's input copies and the
// game-2 throttle of the game loop, and the music last requested of the audio.
#pragma once
#include <cstdint>

extern uint8_t frameJoyD;     // this pass's copy of the direction input
extern uint8_t frameClick;    // this pass's copy of the action button
extern int16_t currentMusic;  // music last requested, -1 none, -2 fading out before a queued one

// Game id 2: what the throttled script of an actor slot sees of its animation events.
int32_t getThrottledAnim(int slot);
bool getThrottledEndAnim(int slot);
bool getThrottledEndFrame(int slot);
