// The value noise that shapes the cigar smoke, in single precision throughout.
#include "render/specialObjectDrawing.h"

#include <cmath>

namespace {

// Never negative: -0.25 gives 0.75.
float fraction(float v) { return v - std::floor(v); }

} // namespace

// Keeps no state, so neighbouring cells get the same value for a shared corner.
float noiseHash(float x, float y) {
    const float a = fraction(x * 0.1031f), b = fraction(y * 0.1031f);
    const float c = (b + 33.33f) * a + (a + 33.33f) * b + (a + 33.33f) * a;
    return fraction((c + b + c + a) * (c + a));
}

float valueNoise(float x, float y) {
    const float ix = std::floor(x), iy = std::floor(y);
    const float fx = x - ix, fy = y - iy;
    // Smooth weights, flat at both ends so cells join without creases: 0.25 becomes 0.156, 0.5
    // stays 0.5.
    const float ux = (3.0f - 2.0f * fx) * fx * fx, uy = (3.0f - 2.0f * fy) * fy * fy;
    const float h00 = noiseHash(ix, iy), h01 = noiseHash(ix, iy + 1.0f);
    const float h10 = noiseHash(ix + 1.0f, iy), h11 = noiseHash(ix + 1.0f, iy + 1.0f);
    const float g = (h10 - h00) * ux + h00;
    // Blends along x on both edges, then between them along y.
    return ((h11 - h01) * ux + h01 - g) * uy + g;
}
