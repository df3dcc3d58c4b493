// Stand-in for the picture sequence player until it is built (replaced by the front end's sequence
// and ending players): nothing is shown.
#include "frontend/frontend.h"

void playSequence(int, int, int) {}
void playEndingSequence() {}
