// The integer-scaled picture of the advanced options: which whole-number sizes of the 320 x 200
// picture the desktop offers and which 3D resolution a setting gives. Pure sums over the settings
// and a desktop size (0 x 0 when unknown), shared with the game program's display maths.
#pragma once
#include <cstdint>
#include <vector>

// The picture size of the integer scaling setting (full) and the 3D size of the 3D resolution
// setting (current); 0 x 0 when integer scaling is off, the aspect is zoomed or nothing fits.
struct IntegerPicture {
    int32_t fullWidth = 0, fullHeight = 0;
    int32_t width = 0, height = 0;
};
IntegerPicture computeIntegerPicture(int32_t integerScale, int32_t integerResolution, int32_t aspect, int32_t desktopWidth,
                                     int32_t desktopHeight);
// The values of the 3D resolution list for a picture: 0 (the full size) first, then the factors
// from 21 down whose size divides the picture evenly.
std::vector<int32_t> integerResolutionValues(const IntegerPicture& picture);

// The primary display's desktop size in pixels; 0 x 0 when unknown.
void getLauncherDesktopSize(int32_t& width, int32_t& height);
// Tests: a desktop size to report instead (0 x 0: ask the display again).
void setLauncherDesktopSizeForTests(int32_t width, int32_t height);
