// Stand-in for the book reader's bound-book flag until the book reader is built (replaced by the
// book reader's own flag, which turns the third game's pages with the animation).
#include "frontend/frontend.h"

int32_t boundBook = 0;
