/*
 * Unpacks 32-bit colours into floats and builds two opaque ones.
 */
#include "platform/platform.h"

ColourF colourFromPacked(uint32_t rgba) {
    const float s = 1.0f / 255.0f;
    // Alpha needs no mask, as the unsigned shift leaves only its byte.
    return {float(rgba & 0xFF) * s, float((rgba >> 8) & 0xFF) * s, float((rgba >> 16) & 0xFF) * s, float(rgba >> 24) * s};
}

const ColourF optionsTitleColour = colourFromPacked(246u | 160u << 8 | 112u << 16 | 255u << 24);
const ColourF optionsHeadingColour = colourFromPacked(226u | 96u << 8 | 40u << 16 | 255u << 24);
