// The controller hint's place and window, apart from its texture. Internal to options/.
#pragma once
#include "options/optionsWindowParts.h"

// Where the hint stands over the game picture (window pixels): 0.28 of the picture's width, centred,
// its bottom 2% of the picture's height above the picture's bottom. False for an empty picture.
bool placeControllerHelp(float viewX, float viewY, float viewWidth, float viewHeight, int pictureWidth, int pictureHeight,
                         ImVec2* position, ImVec2* size);
// The hint's window for this frame, one that never takes input; nothing without a texture or place.
void drawControllerHelpPicture(ImTextureID texture, int pictureWidth, int pictureHeight, float viewX, float viewY, float viewWidth,
                               float viewHeight);
