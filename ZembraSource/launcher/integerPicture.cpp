/*
 * Works out the integer-scaled picture for a desktop size and the 3D resolution values that go
 * with it. The desktop size comes from SDL, or from the pair set for tests, and reaches the
 * calculation as plain arguments. The value list is built from the full size of a computed
 * picture, not from its current 3D size.
 */
#include "launcher/integerPicture.h"

#include "options/options.h"
#include "platform/platform.h"

#include <SDL.h>

namespace {

int32_t testDesktopWidth = 0, testDesktopHeight = 0;

bool isZoomed(int32_t aspect) { return aspect == 3 || aspect == 4; }

} // namespace

IntegerPicture computeIntegerPicture(int32_t integerScale, int32_t integerResolution, int32_t aspect, int32_t desktopWidth,
                                     int32_t desktopHeight) {
    IntegerPicture picture;
    int fullWidth = 0, fullHeight = 0;
    if (integerScale != 0 && !isZoomed(aspect) &&
        findIntegerScale(integerScale, aspect, desktopWidth, desktopHeight, &fullWidth, &fullHeight)) {
        picture.fullWidth = fullWidth;
        picture.fullHeight = fullHeight;
    }
    // A 3D resolution of 0 or less keeps the full size, 0 x 0 included.
    picture.width = picture.fullWidth;
    picture.height = picture.fullHeight;
    if (integerResolution > 0) { // without a picture this is the original 320 x 200
        int width = 0, height = 0;
        integerResolutionSize(picture.fullWidth, picture.fullHeight, integerResolution, &width, &height);
        picture.width = width;
        picture.height = height;
    }
    return picture;
}

std::vector<int32_t> integerResolutionValues(const IntegerPicture& picture) {
    std::vector<int32_t> values;
    for (const IntegerResolutionChoice& choice : integerResolutionChoices(picture.fullWidth, picture.fullHeight))
        values.push_back(choice.value);
    return values;
}

void getLauncherDesktopSize(int32_t& width, int32_t& height) {
    width = testDesktopWidth;
    height = testDesktopHeight;
    if (width > 0 && height > 0)
        return;
    // A half-set test size such as 1920 x 0 was already copied out; clearing it keeps the failure
    // return below at 0 x 0.
    width = height = 0;
    SDL_DisplayMode mode;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
        return;
    width = mode.w;
    height = mode.h;
}

void setLauncherDesktopSizeForTests(int32_t width, int32_t height) {
    testDesktopWidth = width;
    testDesktopHeight = height;
}
