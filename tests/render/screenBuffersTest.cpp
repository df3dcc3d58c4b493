/*
 * Checks box filling in the two screen buffers and the arithmetic on 768-byte palettes, which hold
 * 256 entries of three components. Fills land in both buffers, so the auxiliary one is allocated
 * first and both are cleared before each count. Palette conversion works in place and depends on
 * the global gameId, while fading writes to a separate array and records its level in
 * paletteFadeLevel.
 */
#include "data/data.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

int countColour(const uint8_t* buffer, uint8_t colour) { return int(std::count(buffer, buffer + screenBytes, colour)); }

TEST(ScreenBuffers, FilledBoxesAreClampedToTheScreen) {
    allocateAuxScreenBuffer();
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        // Both corners belong to the box: x 10 to 19 and y 20 to 24 give 10 * 5 = 50 pixels.
        int pixels;
    } cases[] = {
        {"beyond every edge: the whole screen", -5, -5, 400, 300, screenBytes},
        {"reversed: nothing", 10, 10, 5, 20, 0},
        {"one pixel", 0, 0, 0, 0, 1},
        {"a box inside", 10, 20, 19, 24, 50},
        {"entirely off screen", 320, 0, 400, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearScreenBuffers();
        fillScreenRect(c.x1, c.y1, c.x2, c.y2, 7);
        EXPECT_EQ(countColour(screenBuffer, 7), c.pixels);
        EXPECT_EQ(countColour(auxScreenBuffer, 7), c.pixels);
    }
    clearScreenBuffers();
    fillScreenRect(10, 20, 19, 24, 9);
    // A pixel is at y * 320 + x. The first two probes are opposite corners of the box, the next
    // two lie just below and just right of its last corner.
    EXPECT_EQ(screenBuffer[20 * 320 + 10], 9);
    EXPECT_EQ(screenBuffer[24 * 320 + 19], 9);
    EXPECT_EQ(screenBuffer[25 * 320 + 19], 0);
    EXPECT_EQ(screenBuffer[24 * 320 + 20], 0);
    clearScreenBuffers();
    EXPECT_EQ(countColour(screenBuffer, 0), screenBytes); // the text layer is fully transparent
}

// The ramp keeps components within 0 to 63. Entry 1, bytes 3 to 5, is then set to the colour that
// makes the VELD2 conversion replace entries 1 and 7 as well as scale the rest.
void makeSecondGameInterfacePalette(uint8_t* palette) {
    for (int i = 0; i < 768; ++i)
        palette[i] = uint8_t(i % 64);
    palette[3] = 63;
    palette[4] = 5;
    palette[5] = 42;
}

// VELD2, VELD3 and PIMB scale by 255 / 63 and drop the fraction, so 5 becomes 20 and 60 becomes
// 242. VELD1 and ORVANE keep their bytes.
TEST(ScreenBuffers, GamePalettesBecomeEightBit) {
    uint8_t palette[768];
    struct Case {
        GameId game;
        uint8_t entry1[3];
        uint8_t entry7[3];
        uint8_t entry20[3]; // 6-bit (60, 61, 62)
    } cases[] = {
        {VELD2, {255, 255, 255}, {255, 23, 171}, {242, 246, 250}}, {VELD3, {255, 20, 170}, {85, 89, 93}, {242, 246, 250}},
        {PIMB, {255, 20, 170}, {85, 89, 93}, {242, 246, 250}},     {VELD1, {63, 5, 42}, {21, 22, 23}, {60, 61, 62}},
        {ORVANE, {63, 5, 42}, {21, 22, 23}, {60, 61, 62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        gameId = c.game;
        // Rebuilt for each case because the previous conversion overwrote it, and scaling twice
        // would spoil the values.
        makeSecondGameInterfacePalette(palette);
        convertGamePalette(palette);
        EXPECT_EQ(0, std::memcmp(palette + 3, c.entry1, 3));
        EXPECT_EQ(0, std::memcmp(palette + 21, c.entry7, 3));
        EXPECT_EQ(0, std::memcmp(palette + 60, c.entry20, 3));
    }
    gameId = VELD2; // any other second-game palette is only scaled
    for (int i = 0; i < 768; ++i)
        palette[i] = uint8_t(i % 64);
    convertGamePalette(palette);
    EXPECT_EQ(palette[3], 12); // 3 * 255 / 63
    EXPECT_EQ(palette[32], 129);
    palette[0] = 200; // out-of-range data does not wrap
    gameId = VELD3;
    convertGamePalette(palette);
    // 200 * 255 / 63 is 809, which would become 41 if simply cut to a byte.
    EXPECT_EQ(palette[0], 255);
    gameId = VELD1;
}

// The level is limited to 0 to 256 and each component becomes component * level / 256, rounded
// down: at 128, 255 gives 127 and 3 gives 1.
TEST(ScreenBuffers, FadedPalettes) {
    uint8_t source[768], faded[768];
    for (int i = 0; i < 768; ++i)
        source[i] = uint8_t(i);
    struct Case {
        int level;
        float fade;
        uint8_t at255;
        uint8_t at3;
    } cases[] = {{0, 0.0f, 0, 0}, {256, 1.0f, 255, 3}, {128, 0.5f, 127, 1}, {-4, 0.0f, 0, 0}, {999, 1.0f, 255, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        makeFadedPalette(source, faded, c.level);
        EXPECT_FLOAT_EQ(paletteFadeLevel, c.fade);
        EXPECT_EQ(faded[255], c.at255);
        EXPECT_EQ(faded[3], c.at3);
    }
    makeFadedPalette(source, faded, 256);
    EXPECT_EQ(0, std::memcmp(source, faded, 768));
}

// Doubling takes 63 to 126, not to the 255 of the conversion above.
TEST(ScreenBuffers, FilledPalettesDoubleTheComponents) {
    uint8_t palette[768];
    fillPalette(palette, 0, 0, 0);
    EXPECT_EQ(std::count(palette, palette + 768, 0), 768);
    fillPalette(palette, 63, 63, 63);
    EXPECT_EQ(std::count(palette, palette + 768, 126), 768);
    fillPalette(palette, 1, 2, 3);
    // Bytes 765 to 767 are the last entry, so this also shows that the fill reaches the end in the
    // right component order.
    EXPECT_EQ(palette[765], 2);
    EXPECT_EQ(palette[766], 4);
    EXPECT_EQ(palette[767], 6);
}

} // namespace
