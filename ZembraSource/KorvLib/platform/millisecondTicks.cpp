// The millisecond tick count that the screens animate by.
#include "platform/platform.h"

#include <SDL.h>

static uint64_t windowingTicks() { return SDL_GetTicks64(); }

uint64_t (*millisecondClock)() = windowingTicks;

uint64_t getMillisecondTicks() { return millisecondClock(); }
