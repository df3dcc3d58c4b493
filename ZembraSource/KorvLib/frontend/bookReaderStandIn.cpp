// Stand-in for the book reader until it is built (replaced by the book screen and its samples):
// no book has played a sample.
#include "frontend/frontend.h"

int32_t bookLastSample = -1;
