// Stand-in for the screen fades until they are built (replaced by the front end's palette and GPU
// fades): the picture changes at once, nothing is faded.
#include "frontend/frontend.h"

void fadeOutScreen(int, int) {}
void fadeInScreen(int, int) {}
