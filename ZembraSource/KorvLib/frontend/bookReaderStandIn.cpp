// Stand-in for the book reader until it is built (replaced by the book screen, its samples and
// its page voices): no book has played a sample, and no page narration plays.
#include "frontend/frontend.h"

int32_t bookLastSample = -1;

void playBookPageVoice(const NarrationRow*, int, int, int) {}
