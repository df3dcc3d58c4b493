// Stand-ins for what the back end reads of the screen effects until they are in.
#pragma once
#include <cstdint>

extern float shakeOffsetX, shakeOffsetY; // screen shake in game pixels, added to what is drawn
// The post effects' scene target and its copy for the glass pass; false when there are none.
bool getGlassTargets(uint16_t* sceneFrameBuffer, uint16_t* sceneColour, uint16_t* sceneCopy);
