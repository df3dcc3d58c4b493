// The game fonts: the bitmap font of the first four games and the fifth game's font; text
// measuring and drawing into a 320 x 200 picture of palette indices.
#pragma once
#include <cstdint>

// A font block as it comes out of its entry: the bytes and how many there are, which bound every
// look-up into it.
struct FontBlock {
    uint8_t* bytes = nullptr;
    int32_t size = 0;
};

// The game's font, a loaded resource entry (malloc'd); empty until loaded.
extern FontBlock gameFont;

// Makes a font block current with a text colour. An empty block leaves no font current: texts then
// measure by the space width and draw nothing.
void useFont(const FontBlock& font, int colour);
void setTextSpacing(int spaceWidth, int letterSpacing);
// Width in pixels of a zero-terminated text in the current font.
int32_t measureTextWidth(const char* text);
// Draws a text with its top-left corner at (x, y) into screenBuffer, or into a given 320 x 200
// picture, in the current font and colour.
void drawGameText(int x, int y, const char* text);
void drawGameText(int x, int y, uint8_t* picture, const char* text);
// The current font colour (palette index).
int currentFontColour();
