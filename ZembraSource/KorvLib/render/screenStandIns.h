// Stand-ins for the screen buffers and palettes until their own code is in: plain storage under
// the same names, so that fonts, sprites and start-up resources can use them.
#pragma once
#include <cstdint>

extern uint8_t screenBuffer[64000];
extern uint8_t* auxScreenBuffer;
extern uint8_t* cameraPictureBuffer;
extern uint8_t* backgroundBuffer;
extern uint8_t currentPalette[768];
extern float paletteFadeLevel;
extern uint8_t* screenSources[2];
extern uint8_t* screenDestinations[3];

void allocateAuxScreenBuffer();
void setScreenPointers(uint8_t* source, uint8_t* destination);
void copyPaletteBlock(const uint8_t* source, uint8_t* destination);
// Stand-in: palettes stay as they are.
void convertGamePalette(uint8_t* palette);

// Display layer and post effects, until they are in.
struct GameRenderSize {
    int32_t width, height;
};
extern GameRenderSize gameRenderSize;  // size of the game view's target
extern bool zoomedAspect;              // aspect modes 3 and 4 (the texts get their own view)
extern int32_t viewport[4];            // x, y, width, height of the game picture in the window
extern float screenFadeLevel;          // brightness of the composite
extern float shakeOffsetX, shakeOffsetY; // screen shake in game pixels
// The post effects' scene target and its copy for the glass pass; false when there are none.
bool getGlassTargets(uint16_t* sceneFrameBuffer, uint16_t* sceneColour, uint16_t* sceneCopy);
