// The fifth game's screen pictures from damaged entries: any bytes made into a 2D animation as the
// screens load them, then its first frame drawn at any place into both picture sizes and doubled.
// Input: [x: 1 byte][y: 1 byte][entry bytes].
#include "frontend/orvaneScreens.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 2)
        return 0;
    static std::vector<uint8_t> picture320(320 * 200), picture640(640 * 400);
    const int x = int(data[0]) * 3 - 200, y = int(data[1]) * 2 - 100;
    const SpriteAnimationHolder animation = makeSpriteAnimation(std::vector<uint8_t>(data + 2, data + size));
    renderSpriteAnimationFrame(animation.get(), x, y, picture320.data(), 320, 200);
    renderSpriteAnimationFrame(animation.get(), 2 * x, 2 * y, picture640.data(), 640, 400);
    drawSpriteAnimationDoubled(animation.get(), x, y, picture640.data());
    return 0;
}
