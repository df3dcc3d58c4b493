// The game fonts: the bitmap font of the first four games and the fifth game's font; text
// measuring and drawing into a 320 x 200 picture of palette indices.
#pragma once
#include <cstdint>

void setTextSpacing(int spaceWidth, int letterSpacing);
// Draws a text with its top-left corner at (x, y) into screenBuffer, or into a given 320 x 200
// picture, in the current font and colour.
void drawGameText(int x, int y, const char* text);
void drawGameText(int x, int y, uint8_t* picture, const char* text);
