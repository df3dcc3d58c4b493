/*
 * Measures and draws text on a 320 x 200 picture of one byte per pixel, from either of two font
 * layouts: a bit strip with a table of widths, or records pointing to glyphs of one byte per
 * pixel. useFont selects the font and colour and setTextSpacing the gaps; both stay in file-wide
 * state that the later calls read. Drawing and coverage share one walk over the text, which
 * reports the position of each inked pixel to a callback. The per-glyph queries read the same
 * tables, so callers can build glyphs of their own.
 */
#include "render/gameFont.h"

#include "data/data.h"
#include "platform/engineHooks.h"
#include "platform/platform.h"
#include "render/render.h"

#include <cstdio>
#include <vector>

FontBlock gameFont;

namespace {

constexpr int pictureWidth = 320;
constexpr int pictureHeight = 200;

int16_t fontColour = 0;
int16_t spaceWidth = 0;
int16_t letterSpacing = 0;

// Bitmap font (games 0 to 3).
const uint8_t* bitmapFont = nullptr;
int32_t bitmapFontSize = 0;
int16_t fontHeight = 0;
// Bytes from one row of the bitmap strip to the next; a row holds the pixels of all glyphs side by
// side.
int32_t rowStride = 0;
int32_t tableOffset = 0; // where code 0's entry would lie, from the font's start (may be negative)
int firstCode = 0;

// Fifth game's font.
const uint8_t* fifthFont = nullptr;
int32_t fifthFontSize = 0;

constexpr int fifthHeaderSize = 8;
constexpr int glyphRecordSize = 10;

struct GlyphEntry {
    int width = 0;    // 0: no glyph
    int bitStart = 0; // position in the bitmap strip, in bits
};

// The bitmap font's table entry of a code; codes below the first one and entries that would lie
// outside the font have no glyph.
GlyphEntry bitmapGlyph(uint8_t code) {
    GlyphEntry glyph;
    // The null test lets callers ask for a glyph with no font set; they get width 0, which counts
    // as a space.
    if (!bitmapFont || code < firstCode)
        return glyph;
    const int64_t at = int64_t(tableOffset) + 2 * int64_t(code);
    EntryReader font(bitmapFont, size_t(bitmapFontSize));
    if (at < 0 || !font.holds(size_t(at), 2))
        return glyph;
    const int value = font.u16beAt(size_t(at)); // most significant byte first
    // The top 4 bits are the width and the low 12 the start: 0x5012 is 5 pixels wide from bit 18.
    // A glyph is therefore at most 15 pixels wide.
    glyph.width = value >> 12;
    glyph.bitStart = value & 0x0FFF;
    return glyph;
}

struct FifthGlyph {
    uint32_t pixels = 0;
    int width = 0, height = 0, toBaseline = 0, advance = 0;
    bool exists = false; // a record inside the font for this code
};

FifthGlyph fifthGlyph(uint8_t code) {
    FifthGlyph glyph;
    if (!fifthFont || fifthFontSize < fifthHeaderSize)
        return glyph;
    const int first = fifthFont[2], last = fifthFont[3];
    if (code < first || code > last)
        return glyph;
    // With a first code of 32, code 65 has its record at 8 + 33 * 10 = 338.
    const int64_t at = fifthHeaderSize + int64_t(code - first) * glyphRecordSize;
    EntryReader record = EntryReader(fifthFont, size_t(fifthFontSize)).range(size_t(at), glyphRecordSize);
    // A record cut off by the end of the font counts as missing, so its fields are not read.
    if (record.size < glyphRecordSize)
        return glyph;
    glyph.pixels = record.u32At(0);
    glyph.width = record.u8At(4);
    glyph.height = record.u8At(5);
    glyph.toBaseline = record.u8At(7);
    glyph.advance = record.u8At(8);
    glyph.exists = true;
    return glyph;
}

// useFont sets just the pointer its game needs and may leave the other from before, so the game id
// has to decide which one counts.
bool fifthFontActive() { return gameId == ORVANE && fifthFont; }

// Walks a text as it is drawn and hands every pixel its glyphs set (y x 320 + x) to plot.
template <class Plot> void walkFifthText(int x, int y, const unsigned char* text, Plot plot) {
    const int ascent = fifthFontSize > 4 ? fifthFont[4] : 0;
    for (; *text; ++text) {
        const FifthGlyph glyph = fifthGlyph(*text);
        // A code without a record takes no room at all, not even the letter spacing.
        if (!glyph.exists)
            continue;
        // 64-bit arithmetic keeps a large pixel offset from wrapping around and passing the bounds
        // test.
        const int64_t pixelBytes = int64_t(glyph.width) * glyph.height;
        // A glyph whose pixels would run past the font is skipped, but still advances.
        if (glyph.pixels && glyph.width && int64_t(glyph.pixels) + pixelBytes <= fifthFontSize) {
            // Glyphs share a baseline: with an ascent of 9 and toBaseline 7, the bitmap starts 2
            // rows below y.
            const int top = y + ascent - glyph.toBaseline;
            for (int r = 0; r < glyph.height; ++r) {
                const int row = top + r;
                if (row < 0 || row >= pictureHeight)
                    continue;
                const uint8_t* source = fifthFont + glyph.pixels + size_t(r) * glyph.width;
                for (int c = 0; c < glyph.width; ++c) {
                    const int column = x + c;
                    // Clipping is done per pixel, so a glyph partly off the left or right edge
                    // still shows its visible columns.
                    if (column >= 0 && column < pictureWidth && source[c])
                        plot(row * pictureWidth + column);
                }
            }
        }
        x += letterSpacing + glyph.advance;
    }
}

bool bitmapInk(int row, int bit) {
    // The strip follows the 8 header bytes. With a stride of 40, row 1 and bit 18 lie in byte 8 +
    // 40 + 2 = 50.
    const int64_t at = 8 + int64_t(row) * rowStride + bit / 8;
    if (at < 8 || at >= bitmapFontSize)
        return false; // beyond the font's bytes: no ink
    // The leftmost pixel is the highest bit of a byte, so bit 18 is read with a shift of 7 - 2 =
    // 5.
    return (bitmapFont[at] >> (7 - bit % 8)) & 1;
}

template <class Plot> void walkBitmapText(int x, int y, const unsigned char* text, Plot plot) {
    for (; *text; ++text) {
        const GlyphEntry glyph = bitmapGlyph(*text);
        if (glyph.width == 0) {
            x += spaceWidth + letterSpacing;
            continue;
        }
        for (int r = 0; r < fontHeight; ++r) {
            const int row = y + r;
            // The first glyph that starts outside the screen ends the whole text.
            if (row >= pictureHeight || x < 0 || x >= pictureWidth)
                return;
            if (row < 0)
                continue;
            // A glyph that crosses the right edge is cut there; otherwise its pixels would land at
            // the start of the next row.
            const int n = glyph.width < pictureWidth - x ? glyph.width : pictureWidth - x;
            for (int i = 0; i < n; ++i)
                if (bitmapInk(r, glyph.bitStart + i))
                    plot(row * pictureWidth + x + i);
        }
        x += glyph.width + letterSpacing;
    }
}

template <class Plot> void walkText(int x, int y, const char* text, Plot plot) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (fifthFontActive())
        walkFifthText(x, y, p, plot);
    else if (bitmapFont)
        walkBitmapText(x, y, p, plot);
}

} // namespace

// Keeps a pointer to the block's bytes, not a copy, so they must stay alive until another font is
// set. The colour is stored even when the block is empty.
void useFont(const FontBlock& block, int colour) {
    fontColour = int16_t(colour);
    const uint8_t* font = block.bytes;
    const int32_t size = block.size;
    if (!font || size <= 0) { // no font current: texts measure by the space width and draw nothing
        bitmapFont = fifthFont = nullptr;
        bitmapFontSize = fifthFontSize = 0;
        return;
    }
    if (gameId == ORVANE) {
        fifthFont = font;
        fifthFontSize = size;
        return;
    }
    if (size < 8) {
        std::printf("[FONT] Font of %s is too short\n", countedWords(size, "byte", "bytes").c_str());
        bitmapFont = nullptr;
        bitmapFontSize = 0;
        return;
    }
    bitmapFont = font;
    bitmapFontSize = size;
    EntryReader header(font, size_t(size));
    // Read as signed: a byte of 128 or more becomes negative, and the row loop then draws nothing.
    fontHeight = int8_t(header.u8At(2));
    // A nonzero byte 3 is the stride itself; a 0 there moves it to the 16-bit field at 4.
    rowStride = header.u8At(3) ? header.u8At(3) : header.u16At(4);
    firstCode = header.u8At(0);
    // Taking off the first code here lets bitmapGlyph index by the code itself. With first code 32
    // and a table at 8 this is -56, and code 33 finds its entry at -56 + 66 = 10.
    tableOffset = int16_t(header.u16beAt(6)) - 2 * firstCode;
}

void setTextSpacing(int newSpaceWidth, int newLetterSpacing) {
    spaceWidth = int16_t(newSpaceWidth);
    letterSpacing = int16_t(newLetterSpacing);
}

int currentFontColour() { return fontColour; }

int32_t measureTextWidth(const char* text) {
    if (!text)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int32_t sum = 0;
    if (fifthFontActive()) {
        for (; *p; ++p) {
            const FifthGlyph glyph = fifthGlyph(*p);
            if (glyph.exists)
                sum += letterSpacing + glyph.advance;
        }
        // The spacing counted for the last glyph is taken off again: advances 6 and 7 with spacing
        // 1 give 15 - 1 = 14.
        return sum != 0 ? sum - letterSpacing : 0;
    }
    for (; *p; ++p) {
        const int w = bitmapGlyph(*p).width;
        sum += (w ? w : spaceWidth) + letterSpacing;
    }
    // Unlike the branch above, the spacing after the last character stays in: widths 5 and 6 with
    // spacing 1 give 13.
    return sum;
}

void drawGameText(int x, int y, uint8_t* picture, const char* text) {
    // The hook runs before the null tests, so it hears of texts that are not drawn, and it gets
    // the whole colour value rather than its low byte.
    if (textDrawnHook)
        textDrawnHook(x, y, text ? text : "", fontColour);
    if (!text || !picture)
        return;
    const uint8_t colour = uint8_t(fontColour);
    walkText(x, y, text, [&](int at) { picture[at] = colour; });
}

// Positions come glyph by glyph in text order and are not sorted; one can appear twice where
// glyphs overlap, as with a negative letter spacing.
void computeTextCoverage(int x, int y, const char* text, std::vector<int32_t>& out) {
    out.clear();
    if (text)
        walkText(x, y, text, [&](int at) { out.push_back(at); });
}

int gameFontHeight() {
    if (fifthFontActive())
        return fifthFontSize > 5 ? fifthFont[4] + fifthFont[5] : 0;
    return bitmapFont && fontHeight > 0 ? fontHeight : 0; // a damaged header may give a negative height
}

int textLetterSpacing() { return letterSpacing; }
int textSpaceWidth() { return spaceWidth; }

// The letter spacing is not included, so a caller laying out text has to add textLetterSpacing
// itself.
int gameAdvance(uint8_t c) {
    if (fifthFontActive()) {
        const FifthGlyph glyph = fifthGlyph(c);
        return glyph.exists ? glyph.advance : 0;
    }
    const int w = bitmapGlyph(c).width;
    return w ? w : spaceWidth;
}

// In the bitmap font a code without a glyph acts as a space, so every code counts as present.
bool gameGlyphInFont(uint8_t c) { return fifthFontActive() ? fifthGlyph(c).exists : true; }

namespace {

// A fifth-game glyph with pixels that lie inside the font.
bool usableFifthGlyph(const FifthGlyph& g) {
    return g.exists && g.pixels && g.width && g.height && int64_t(g.pixels) + int64_t(g.width) * g.height <= fifthFontSize;
}

bool fifthPixel(uint8_t c, int row, int column) {
    const FifthGlyph g = fifthGlyph(c);
    if (!usableFifthGlyph(g) || column < 0 || column >= g.width)
        return false;
    const int ascent = fifthFontSize > 4 ? fifthFont[4] : 0;
    // Reverses the baseline shift of walkFifthText: with ascent 9 and toBaseline 7, cell row 2 is
    // bitmap row 0.
    const int r = row + g.toBaseline - ascent;
    return r >= 0 && r < g.height && fifthFont[g.pixels + size_t(r) * g.width + size_t(column)] != 0;
}

// The first bitmap row of a fifth-game glyph, in rows of the character cell.
int fifthFirstRow(uint8_t c) { return (fifthFontSize > 4 ? fifthFont[4] : 0) - fifthGlyph(c).toBaseline; }

} // namespace

// True when code 153 has no usable pixels but codes 79 and 148, from which it can be built, both
// do. gameGlyphWidth and gameGlyphPixel act on it; the text walk uses the font's own records
// alone.
bool needsComposedCapital(uint8_t c) {
    return fifthFontActive() && c == 153 && !usableFifthGlyph(fifthGlyph(153)) && usableFifthGlyph(fifthGlyph(79)) &&
           usableFifthGlyph(fifthGlyph(148));
}

int gameGlyphWidth(uint8_t c) {
    if (fifthFontActive()) {
        if (needsComposedCapital(c))
            c = 79;
        const FifthGlyph g = fifthGlyph(c);
        return usableFifthGlyph(g) ? g.width : 0;
    }
    return bitmapGlyph(c).width;
}

bool gameGlyphPixel(uint8_t c, int row, int column) {
    if (fifthFontActive()) {
        if (!needsComposedCapital(c))
            return fifthPixel(c, row, column);
        // The capital O with the two dot rows of the small o with diaeresis 3 and 2 rows above it.
        if (fifthPixel(79, row, column))
            return true;
        // Row top - 1 stays blank as a gap. With top at 2 the dots fall in rows -1 and 0, so a
        // caller must ask for negative rows too to get both.
        const int top = fifthFirstRow(79), dots = fifthFirstRow(148);
        // Centres the dots: widths 8 and 6 give a shift of 1, so column 1 reads column 0 of the
        // small letter.
        const int shift = (fifthGlyph(79).width - fifthGlyph(148).width) / 2;
        if (row == top - 3)
            return fifthPixel(148, dots, column - shift);
        if (row == top - 2)
            return fifthPixel(148, dots + 1, column - shift);
        return false;
    }
    const GlyphEntry glyph = bitmapGlyph(c);
    // bitmapInk reads the font without a null test, and past the glyph's width it would return its
    // neighbour's pixels, so both are ruled out here.
    if (!bitmapFont || column < 0 || column >= glyph.width || row < 0 || row >= fontHeight)
        return false;
    return bitmapInk(row, glyph.bitStart + column);
}

bool isFifthGameFont() { return fifthFontActive(); }

void drawGameText(int x, int y, const char* text) { drawGameText(x, y, screenBuffer, text); }
