/*
 * Resamples, spreads, blurs and merges single-channel float images, and doubles the size of byte
 * images while keeping their edges sharp. The width change builds a second image and moves it into
 * the caller's. Dilation and blur each run a horizontal pass from the image into a copy, then a
 * vertical pass from that copy back, so neither pass reads a value it has already overwritten.
 * Nothing is kept between calls.
 */
#include "render/floatImage.h"

#include <algorithm>
#include <cmath>

void resizeFloatImage(FloatImage& image, int width, int height) {
    image.width = std::max(0, width);
    image.height = std::max(0, height);
    // Each factor is widened before the multiplication, so the product cannot overflow int; the
    // clamps above keep a negative size from turning into a huge count.
    image.pixels.assign(size_t(image.width) * size_t(image.height), 0.0f);
}

void resampleWidth(FloatImage& image, int newWidth) {
    newWidth = std::max(0, newWidth);
    FloatImage out;
    resizeFloatImage(out, newWidth, image.height);
    const double w = image.width;
    for (int i = 0; i < newWidth; ++i) {
        // From 3 columns to 2, output 0 covers 0 to 1.5: column 0 with overlap 1 and column 1 with
        // 0.5, the sum then divided by 1.5.
        const double start = i * w / newWidth, end = (i + 1) * w / newWidth;
        // The -1 leaves out a column that begins exactly at end: an end of 2.0 gives a last column
        // of 1.
        const int first = int(std::floor(start)), last = std::min(image.width - 1, int(std::ceil(end)) - 1);
        for (int y = 0; y < image.height; ++y) {
            double sum = 0, weight = 0;
            for (int c = std::max(0, first); c <= last; ++c) {
                const double overlap = std::min(end, double(c + 1)) - std::max(start, double(c));
                if (overlap <= 0)
                    continue;
                sum += image.at(c, y) * overlap;
                weight += overlap;
            }
            // A source of width 0 gathers no weight, and the test avoids dividing by it.
            out.at(i, y) = weight > 0 ? float(sum / weight) : 0.0f;
        }
    }
    image = std::move(out);
}

void dilateMax(FloatImage& image, int radius) {
    if (radius <= 0 || image.pixels.empty())
        return;
    FloatImage rows = image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Starting from 0 means negative values never survive the dilation.
            float m = 0.0f;
            for (int c = std::max(0, x - radius); c <= std::min(image.width - 1, x + radius); ++c)
                m = std::max(m, image.at(c, y));
            rows.at(x, y) = m;
        }
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float m = 0.0f;
            for (int r = std::max(0, y - radius); r <= std::min(image.height - 1, y + radius); ++r)
                m = std::max(m, rows.at(x, r));
            image.at(x, y) = m;
        }
}

void gaussianBlur(FloatImage& image, float sigma) {
    if (sigma <= 0.0f || image.pixels.empty())
        return;
    // A sigma of 1 gives k = 3 and so 7 weights, the middle one at index k.
    const int k = int(std::ceil(3.0f * sigma));
    std::vector<float> weights(size_t(2 * k + 1));
    float total = 0.0f;
    for (int i = -k; i <= k; ++i)
        total += weights[size_t(i + k)] = std::exp(-float(i * i) / (2.0f * sigma * sigma));
    // The weights now sum to 1, so flat areas keep their value. Neighbours outside the image are
    // skipped without rescaling, so values fade near the borders.
    for (float& w : weights)
        w /= total;
    FloatImage pass = image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float sum = 0.0f;
            for (int i = -k; i <= k; ++i)
                if (x + i >= 0 && x + i < image.width)
                    sum += weights[size_t(i + k)] * image.at(x + i, y);
            pass.at(x, y) = sum;
        }
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float sum = 0.0f;
            for (int i = -k; i <= k; ++i)
                if (y + i >= 0 && y + i < image.height)
                    sum += weights[size_t(i + k)] * pass.at(x, y + i);
            image.at(x, y) = sum;
        }
}

void maxBlendInto(FloatImage& dst, const FloatImage& src, int offset) {
    for (int y = 0; y < std::min(src.height, dst.height); ++y)
        for (int c = 0; c < src.width; ++c) {
            const int x = offset + c;
            if (x >= 0 && x < dst.width)
                dst.at(x, y) = std::max(dst.at(x, y), src.at(c, y));
        }
}

std::vector<uint8_t> scale2x(const std::vector<uint8_t>& image, int width, int height) {
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
    // A buffer that is too short yields the full output size filled with 0.
    if (width <= 0 || height <= 0 || image.size() < size_t(width) * size_t(height))
        return out;
    auto pixel = [&](int x, int y) {
        return image[size_t(std::clamp(y, 0, height - 1)) * size_t(width) + size_t(std::clamp(x, 0, width - 1))];
    };
    const size_t outWidth = size_t(width) * 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t B = pixel(x, y - 1), D = pixel(x - 1, y), E = pixel(x, y), F = pixel(x + 1, y), H = pixel(x, y + 1);
            uint8_t e0 = E, e1 = E, e2 = E, e3 = E;
            // With B = D = 5 and E = F = H = 0, just the upper left quarter becomes 5, which
            // rounds off a diagonal step.
            if (B != H && D != F) {
                e0 = D == B ? D : E;
                e1 = B == F ? F : E;
                e2 = D == H ? D : E;
                e3 = H == F ? F : E;
            }
            // For width 3, pixel (1, 1) starts at 2 * 6 + 2 = 14 and fills 14, 15, 20 and 21.
            const size_t top = size_t(2 * y) * outWidth + size_t(2 * x);
            out[top] = e0;
            out[top + 1] = e1;
            out[top + outWidth] = e2;
            out[top + outWidth + 1] = e3;
        }
    return out;
}
