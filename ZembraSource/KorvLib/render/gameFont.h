// The game fonts: the bitmap font of the first four games and the fifth game's font; text
// measuring and drawing into a 320 x 200 picture of palette indices.
#pragma once
#include <cstdint>
#include <vector>

#include "render/render.h"

void setTextSpacing(int spaceWidth, int letterSpacing);

// The picture pixels (y x 320 + x) that drawGameText would set for a text, in drawing order,
// without drawing.
void computeTextCoverage(int x, int y, const char* text, std::vector<int32_t>& out);
// The current font's glyphs, as the text overlay reads them.
int gameFontHeight(); // character cell height (the fifth game's font: its two height values)
int textLetterSpacing();
int textSpaceWidth();
int gameAdvance(uint8_t c);      // how far the pen moves for c (without the letter spacing)
bool gameGlyphInFont(uint8_t c); // whether c moves the pen at all (the fifth game's font: has a record)
int gameGlyphWidth(uint8_t c);   // 0: no glyph
bool gameGlyphPixel(uint8_t c, int row, int column);
bool needsComposedCapital(uint8_t c); // the fifth game's font lacks its capital O with diaeresis
bool isFifthGameFont();
