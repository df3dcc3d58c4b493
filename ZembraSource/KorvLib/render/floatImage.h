// Single-channel float images (coverage 0..1) and the operations the text overlay builds its
// glyphs and shadows with.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct FloatImage {
    int32_t width = 0, height = 0;
    std::vector<float> pixels; // row-major
    float& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    float at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Sets the size, every pixel 0.
void resizeFloatImage(FloatImage& image, int width, int height);
// New width: each column the overlap-weighted average of the source columns it covers.
void resampleWidth(FloatImage& image, int newWidth);
// Each pixel the maximum over [x - r, x + r] in its row, then over [y - r, y + r] in its column.
void dilateMax(FloatImage& image, int radius);
// Separable Gaussian of radius ceil(3 sigma); outside the image counts as 0.
void gaussianBlur(FloatImage& image, float sigma);
// dst = max(dst, src) where src, shifted right by offset columns, lies inside dst.
void maxBlendInto(FloatImage& dst, const FloatImage& src, int offset);
// The Scale2x rule (edges repeated): a width x height byte image into 2 width x 2 height.
std::vector<uint8_t> scale2x(const std::vector<uint8_t>& image, int width, int height);
