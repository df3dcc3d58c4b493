// The slot screen's dates in a font of 3 x 5 pixels: digits, "/" and ":".
#include "frontend/saveSlots.h"

#include "render/render.h"

namespace {

// Five rows a glyph, top first; bit 2 the left pixel, bit 1 the middle, bit 0 the right.
struct DigitGlyph {
    char character;
    uint8_t rows[5];
};
constexpr DigitGlyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'/', {1, 1, 2, 4, 4}}, {':', {0, 2, 0, 2, 0}},
};

const DigitGlyph* findGlyph(char c) {
    for (const DigitGlyph& glyph : kGlyphs)
        if (glyph.character == c)
            return &glyph;
    return nullptr;
}

} // namespace

void drawDigitText(int x, int y, const char* text, uint8_t colour) {
    for (; text && *text; ++text, x += 4) {
        const DigitGlyph* glyph = findGlyph(*text);
        if (!glyph)
            continue;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column) {
                const int px = x + column, py = y + row;
                if ((glyph->rows[row] >> (2 - column)) & 1 && px >= 0 && px < screenWidth && py >= 0 && py < screenHeight)
                    screenBuffer[py * screenWidth + px] = colour;
            }
    }
}
