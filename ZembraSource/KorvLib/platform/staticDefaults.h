// Colours of the options window, made before main so that every tool window uses them from its
// first frame.
#pragma once
#include <cstdint>

struct ColourF {
    float r, g, b, a;
};

// Four 8-bit components packed R lowest to A highest, each scaled by the float 1/255.
ColourF colourFromPacked(uint32_t rgba);
