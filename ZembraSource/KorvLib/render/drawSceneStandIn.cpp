// Stand-in for frame drawing until drawScene is built (frame drawing replaces this file): nothing
// is drawn; the requests of the camera set-up are taken as done.
#include "render/render.h"

int32_t redrawMode = 0;
bool newCameraPicture = false;

void drawScene(int) {
    newCameraPicture = false;
    redrawMode = 0;
}
