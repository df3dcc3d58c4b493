// The game fonts: the bitmap font of the first four games and the fifth game's font; text
// measuring and drawing into a 320 x 200 picture of palette indices.
#pragma once
#include <cstdint>

// The game's font (a loaded resource entry) and its size in bytes; null until loaded.
extern uint8_t* gameFont;
extern int32_t gameFontSize;

// Makes a font block current with a text colour. size bounds every look-up into the block; a
// negative size means "the game font's size" and is only accepted for gameFont itself.
void useFont(const uint8_t* font, int colour, int32_t size = -1);
void setTextSpacing(int spaceWidth, int letterSpacing);
// Width in pixels of a zero-terminated text in the current font.
int32_t measureTextWidth(const char* text);
// Draws a text with its top-left corner at (x, y) into screenBuffer, or into a given 320 x 200
// picture, in the current font and colour.
void drawGameText(int x, int y, const char* text);
void drawGameText(int x, int y, uint8_t* picture, const char* text);
// The current font colour (palette index).
int currentFontColour();
