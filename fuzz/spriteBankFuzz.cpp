// Sprite banks over any bytes: every sprite drawn, measured and clipped, and each game's frame
// built from the bank, stay inside the bank and the screens.
#include "data/data.h"
#include "frontend/frontend.h"
#include "render/render.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 1)
        return 0;
    allocateAuxScreenBuffer();
    // The first byte picks the game and where the sprites go; the rest is the bank.
    const uint8_t control = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    const SpriteBank bank{bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size())};
    gameId = GameId(control % 5);
    frameSpriteBank = bytes.empty() ? nullptr : bytes.data();
    frameSpriteBankSize = int32_t(bytes.size());
    const int x = int(control >> 3) * 10 - 5, y = int(control >> 4) * 12 - 3;
    for (int n = -1; n < 20; ++n) {
        int width = 0, height = 0;
        getSpriteSize(n, bank, width, height);
        drawSprite(x, y, n, bank);
        drawSprite(319, 199, n, bank);
        drawTiledFrame(x, y, n, bank);
        drawSpriteClipped(x - 20, y - 20, n, 320, 200);
        drawSpriteClipped(300, 190, n, 1000, 1000);
    }
    drawBigFrame(160, 100, 200, 120);
    drawBigFrame(x, y, 90, 70);
    drawBigFrame(0, 0, 3, 1);
    frameSpriteBank = nullptr;
    frameSpriteBankSize = 0;
    return 0;
}
