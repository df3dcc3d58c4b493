// The demo's palette, interface sprites and full-screen pictures (title, papers, hero choice and
// intro), all drawn here from plain shapes and the demo's own letters.
#include "demoKit.h"
#include "support/spriteBankWriter.h"

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

void setColour(Bytes& p, int index, int r, int g, int b) {
    p[size_t(index * 3)] = uint8_t(std::clamp(r, 0, 255));
    p[size_t(index * 3 + 1)] = uint8_t(std::clamp(g, 0, 255));
    p[size_t(index * 3 + 2)] = uint8_t(std::clamp(b, 0, 255));
}

void setRamp(Bytes& p, int first, int count, int r, int g, int b) {
    for (int s = 0; s < count; ++s) {
        const double k = 0.12 + 0.88 * s / (count - 1);
        setColour(p, first + s, int(r * k), int(g * k), int(b * k));
    }
}

// The lightest shades of the ramps the scenes' bodies and doors are drawn in.
struct Hue {
    int r, g, b;
};
constexpr Hue kSkin{240, 190, 150}, kGold{255, 210, 80}, kGreen{80, 170, 130};
void setRamp(Bytes& p, int first, int count, Hue hue) { setRamp(p, first, count, hue.r, hue.g, hue.b); }

void fillRect(Bytes& pixels, int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = std::max(y1, 0); y <= std::min(y2, kHeight - 1); ++y)
        for (int x = std::max(x1, 0); x <= std::min(x2, kWidth - 1); ++x)
            pixels[size_t(y * kWidth + x)] = colour;
}

void centredText(Bytes& pixels, int y, const std::string& text, uint8_t colour, int scale = 1) {
    drawText(pixels, (kWidth - textWidth(text, scale)) / 2, y, text, colour, scale);
}

// A small repeatable noise for paper grain.
int grain(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 3);
}

constexpr int kPaper = 109, kPaperShades = 19, kInk = 16;

// A figure of boxes standing in a panel: head, body in its colour ramp, arms and legs.
void drawFigure(Bytes& pixels, int centreX, int ramp) {
    fillRect(pixels, centreX - 10, 40, centreX + 10, 64, uint8_t(rampSkin + 22)); // head
    fillRect(pixels, centreX - 10, 40, centreX + 10, 45, uint8_t(rampStone + 6)); // hair
    fillRect(pixels, centreX - 22, 68, centreX + 22, 120, uint8_t(ramp + 24));    // body
    fillRect(pixels, centreX - 22, 68, centreX - 16, 120, uint8_t(ramp + 14));    // its shade
    fillRect(pixels, centreX - 32, 70, centreX - 24, 118, uint8_t(ramp + 18));    // arms
    fillRect(pixels, centreX + 24, 70, centreX + 32, 118, uint8_t(ramp + 18));
    fillRect(pixels, centreX - 18, 122, centreX - 4, 178, uint8_t(rampStone + 10)); // legs
    fillRect(pixels, centreX + 4, 122, centreX + 18, 178, uint8_t(rampStone + 10));
}

} // namespace

Bytes palette() {
    Bytes p(768, 0);
    setColour(p, 1, 236, 226, 196); // light text
    setColour(p, 2, 128, 128, 128);
    setColour(p, 3, 64, 64, 64);
    setColour(p, kShadow, 150, 134, 108); // the menus' rows not chosen, and the shadow under a chosen one
    setColour(p, 5, 96, 40, 32);
    setColour(p, 6, 40, 72, 40);
    setColour(p, 7, 48, 48, 96);
    setColour(p, kFrameDark, 72, 48, 24);
    setColour(p, kFrameLight, 200, 160, 88);
    setColour(p, 10, 140, 100, 56);
    setColour(p, 11, 100, 70, 40);
    setColour(p, 12, 160, 60, 40);
    setColour(p, 13, 60, 120, 160);
    setColour(p, kYellow, 252, 220, 96);
    setColour(p, kWhite, 255, 255, 255);
    setRamp(p, kInk, 16, 96, 66, 40); // ink (26: the intro's text, dark enough to read on the paper); its dark end the leather
    // The scripts' messages are written in colour 16 (then fade through the ramp) at the foot of the
    // picture, where the cameras show the dark south of the room: a light colour.
    setColour(p, kInk, 236, 226, 196);
    setRamp(p, rampStone, kRampShades, 200, 186, 160);
    setRamp(p, rampFloor, kRampShades, 170, 120, 74);
    setRamp(p, 96, 4, 90, 90, 90);
    for (int i = 0; i <= 8; ++i) // the menus' pulsing highlight
        setColour(p, 100 + i, 90 + i * 12, 24 + i * 4, 16);
    for (int s = 0; s < kPaperShades; ++s)
        setColour(p, kPaper + s, 150 + s * 5, 122 + s * 5, 80 + s * 5);
    setRamp(p, rampCloth, kRampShades, 70, 110, 220);
    setRamp(p, rampSkin, kRampShades, kSkin);
    setRamp(p, rampGold, kRampShades, kGold);
    setRamp(p, rampDoor, kRampShades, kGreen);
    return p;
}

Bytes fifthGamePalette() {
    Bytes p = palette();
    // The fifth game keeps colours 16 to 31 for the dimmed picture behind a found object: 16 white for
    // the texts, then a dim sepia ramp from the brightest of the picture (17) to its darkest (31).
    setColour(p, 16, 255, 255, 255);
    for (int s = 1; s < 16; ++s) {
        const double k = 0.45 * (16 - s) / 15;
        setColour(p, 16 + s, int(200 * k), int(180 * k), int(150 * k));
    }
    // A save's preview keeps the scene in colours 16 to 143 only: shorter ramps of the door's green,
    // the gold and the skin take the place of the first demo's greys, menu highlight and paper there,
    // which the second demo does not draw with, so that the hero's shirt, the doors, the key and the
    // faces keep their hues in it.
    setRamp(p, fifthGreen, fifthGold - fifthGreen, kGreen);
    setRamp(p, fifthGold, fifthSkin - fifthGold, kGold);
    setRamp(p, fifthSkin, fifthRampsEnd - fifthSkin, kSkin);
    return p;
}

Bytes withFifthGamePalette(Bytes pixels) {
    const Bytes colours = fifthGamePalette();
    pixels.insert(pixels.end(), colours.begin(), colours.end());
    return pixels;
}

Bytes interfaceSprites() {
    const uint8_t band[8] = {kFrameDark, kFrameLight, 10, 10, 11, 11, kFrameLight, kFrameDark};
    const auto piece = [&](int w, int h, bool top, bool bottom, bool left, bool right) {
        SpriteSpec s{w, h, Bytes(size_t(w * h), kBlack)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int depth = 99; // the pixel's distance into the band from the frame's outside
                if (top)
                    depth = std::min(depth, y);
                if (bottom)
                    depth = std::min(depth, h - 1 - y);
                if (left)
                    depth = std::min(depth, x);
                if (right)
                    depth = std::min(depth, w - 1 - x);
                if (depth < 8)
                    s.pixels[size_t(y * w + x)] = band[depth];
            }
        return s;
    };
    std::vector<SpriteSpec> sprites = {
        piece(20, 20, true, false, true, false), piece(20, 20, true, false, false, true), // top corners
        piece(20, 20, false, true, true, false), piece(20, 20, false, true, false, true), // bottom corners
        piece(20, 8, true, false, false, false), piece(20, 8, false, true, false, false), // top and bottom
        piece(8, 20, false, false, true, false), piece(8, 20, false, false, false, true), // left and right
        piece(40, 8, false, true, false, false),                                          // ornament
    };
    for (int x = 14; x < 26; ++x) // the ornament's gem
        for (int y = 1; y < 6; ++y)
            sprites[8].pixels[size_t(y * 40 + x)] = uint8_t(rampGold + 20 + y);
    for (int up = 0; up < 2; ++up) { // 9 more below, 10 more above
        SpriteSpec arrow{12, 8, Bytes(96, kBlack)};
        for (int row = 0; row < 6; ++row)
            for (int x = row; x < 12 - row; ++x)
                arrow.pixels[size_t((up ? 6 - row : row + 1) * 12 + x)] = kFrameLight;
        sprites.push_back(arrow);
    }
    return writeSpriteBank(sprites);
}

Bytes resourcePicture(const Bytes& pixels) {
    Bytes entry(size_t(kPictureHead) + pixels.size(), 0);
    std::copy(pixels.begin(), pixels.end(), entry.begin() + kPictureHead);
    return entry;
}

Bytes titlePicture() {
    Bytes pixels(static_cast<size_t>(kPixels));
    for (int y = 0; y < kHeight; ++y) // a night sky over a dark hill
        for (int x = 0; x < kWidth; ++x)
            pixels[size_t(y * kWidth + x)] = uint8_t(rampCloth + std::clamp(2 + y / 14, 0, 12));
    for (int x = 0; x < kWidth; ++x) {
        const int hill = 150 + int(12 * std::sin(x * 0.03) + 6 * std::sin(x * 0.11));
        fillRect(pixels, x, hill, x, kHeight - 1, uint8_t(rampDoor + 3));
    }
    for (int i = 0; i < 40; ++i) // stars
        pixels[size_t(((i * 37) % 130) * kWidth + (i * 97) % kWidth)] = kWhite;
    centredText(pixels, 146, "ZEMBRA", uint8_t(rampGold + 28), 3);
    centredText(pixels, 172, "a small demo scene, not one of the games", 1);
    centredText(pixels, 186, "press Enter", kYellow);
    return resourcePicture(pixels);
}

Bytes paperPicture() {
    Bytes pixels(static_cast<size_t>(kPixels));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int edge = std::min({x, y, kWidth - 1 - x, kHeight - 1 - y});
            const int s = std::clamp(12 + grain(x, y) + std::min(edge, 6) - 6, 0, kPaperShades - 1);
            pixels[size_t(y * kWidth + x)] = uint8_t(kPaper + s);
        }
    return pixels;
}

Bytes leatherPicture() {
    Bytes pixels(static_cast<size_t>(kPixels));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int edge = std::min({x, y, kWidth - 1 - x, kHeight - 1 - y});
            pixels[size_t(y * kWidth + x)] = uint8_t(kInk + (edge < 3 ? 6 : 2 + grain(x, y) / 2));
        }
    return pixels;
}

Bytes heroChoicePicture() {
    Bytes pixels(static_cast<size_t>(kPixels), uint8_t(rampStone + 3));
    fillRect(pixels, 10, 10, 148, 189, uint8_t(rampCloth + 4));
    fillRect(pixels, 170, 10, 308, 189, uint8_t(rampDoor + 4));
    drawFigure(pixels, 80, rampCloth);
    drawFigure(pixels, 240, rampDoor);
    return pixels;
}

Bytes introPicture() {
    Bytes pixels = renderCamera(demoCameras()[0]);
    centredText(pixels, 8, "The Lantern Room", kYellow, 2);
    return resourcePicture(pixels);
}

} // namespace demo
