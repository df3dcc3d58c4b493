// Custom pictures: replacements of higher resolution for the camera backgrounds, the full-screen
// pictures, the sequence frames, the masks and the backdrop, reached by the renderer and the
// screens through the engine's hooks (platform/engineHooks.h), which installCustomPictureHooks fills.
#pragma once
#include "options/customPictureFiles.h"

#include <cstdint>

// The backdrop around the game picture (backdropTextureHook): its texture and the picture's
// width / height in *aspect, or 0xFFFF when there is none to draw.
uint16_t getBackdropTexture(float* aspect);
