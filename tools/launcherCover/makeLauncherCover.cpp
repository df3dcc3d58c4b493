// Paints the launcher's cover picture, an original night scene made for this project (no game's
// art): a dusk sky with stars and a pale moon, three ranges of hills, a lone tower with a lit
// window on the nearest crest and a lantern glow at its foot. Its sides fade into the launcher's
// background, so the blurred, dimmed backdrop that the launcher makes of it meets the window's
// background colour at the window's left and right edges. Writes an 896 x 1200 JPEG.
//   makeLauncherCover <output.jpg>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int width = 896, height = 1200;

struct Colour {
    float r, g, b;
};

Colour mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A small fixed hash, so the stars and the grain are the same at every build.
uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The height of a range of hills at column x, as a fraction of the picture's height.
float ridge(float x, float base, float amplitude, float phase) {
    return base - amplitude * (0.55f * std::sin(x * 0.0061f + phase) + 0.30f * std::sin(x * 0.0173f + phase * 2.1f) +
                               0.15f * std::sin(x * 0.0419f + phase * 3.7f));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeLauncherCover <output.jpg>\n");
        return 2;
    }
    const Colour skyTop{18, 14, 40}, skyLow{150, 70, 60}, moon{246, 236, 206};
    const Colour ranges[3] = {{70, 44, 70}, {44, 28, 48}, {22, 14, 24}};
    const float bases[3] = {0.62f, 0.72f, 0.84f}, amplitudes[3] = {0.06f, 0.05f, 0.04f}, phases[3] = {0.4f, 2.2f, 4.0f};
    const float moonX = 620, moonY = 300, moonR = 70;
    const float towerX = 380, towerW = 64;
    // The side bands: flat up to bandWidth from each side, fading into the scene over fadeWidth.
    // Their colour lies a little above the background (14, 10, 16), where the backdrop's pull
    // towards the background lands exactly on it whatever the JPEG rounding does.
    const Colour band{16, 12, 18};
    const float bandWidth = 150, fadeWidth = 110;
    const float towerTop = height * 0.50f;

    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float fx = float(x), fy = float(y);
            Colour c = mix(skyTop, skyLow, std::pow(fy / (height * 0.80f), 2.2f));
            // Stars thin out towards the horizon.
            uint32_t h = hash(uint32_t(y) * 7919u + uint32_t(x));
            if (fy < height * 0.55f && h % 1400u == 0)
                c = mix(c, Colour{255, 250, 235}, 0.5f + float((h >> 12) % 50u) / 100.0f);
            // The moon and its halo.
            const float d = std::hypot(fx - moonX, fy - moonY);
            if (d < moonR)
                c = mix(moon, Colour{210, 200, 180}, std::max(0.0f, std::sin(fx * 0.05f) * std::sin(fy * 0.04f)) * 0.4f);
            else
                c = mix(c, moon, 0.35f * std::exp(-(d - moonR) / 60.0f));
            // The hills, far to near, each a little misty at its crest.
            for (int r = 0; r < 3; ++r) {
                const float crest = ridge(fx, bases[r], amplitudes[r], phases[r]) * height;
                if (fy >= crest)
                    c = mix(ranges[r], skyLow, 0.25f * std::exp(-(fy - crest) / 40.0f) * float(2 - r));
            }
            // The tower on the nearest crest, its pointed roof and one lit window.
            const float crestNear = ridge(towerX, bases[2], amplitudes[2], phases[2]) * height;
            const bool inTower = fx >= towerX - towerW / 2 && fx <= towerX + towerW / 2 && fy >= towerTop && fy < crestNear + 4;
            const float roofHeight = 90;
            const bool inRoof = fy >= towerTop - roofHeight && fy < towerTop &&
                                std::fabs(fx - towerX) <= (towerW / 2 + 8) * (fy - (towerTop - roofHeight)) / roofHeight;
            if (inTower || inRoof)
                c = Colour{12, 8, 14};
            if (fx >= towerX - 9 && fx <= towerX + 9 && fy >= towerTop + 40 && fy <= towerTop + 70)
                c = Colour{255, 196, 110};
            // A lantern's glow at the tower's foot.
            const float glow = std::hypot(fx - (towerX + 80), fy - (crestNear + 40));
            c = mix(c, Colour{255, 170, 80}, 0.6f * std::exp(-glow / 30.0f));
            // A little grain, and a darker frame towards the edges.
            const float grain = float(int(h % 9u) - 4);
            const float vignette = 1.0f - 0.35f * std::pow(std::hypot(fx / width - 0.5f, fy / height - 0.5f) * 1.4f, 2.0f);
            c = Colour{c.r * vignette + grain, c.g * vignette + grain, c.b * vignette + grain};
            const float side = std::min(fx, float(width - 1) - fx);
            c = mix(c, band, 1.0f - std::clamp((side - bandWidth) / fadeWidth, 0.0f, 1.0f));
            uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 3];
            p[0] = uint8_t(std::clamp(std::round(c.r), 0.0f, 255.0f));
            p[1] = uint8_t(std::clamp(std::round(c.g), 0.0f, 255.0f));
            p[2] = uint8_t(std::clamp(std::round(c.b), 0.0f, 255.0f));
        }
    }
    if (!stbi_write_jpg(argv[1], width, height, 3, pixels.data(), 95)) {
        std::fprintf(stderr, "makeLauncherCover: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
