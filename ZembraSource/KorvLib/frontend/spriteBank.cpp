// Sprites of the games' sprite banks drawn into the front end's screen: the menus', books' and
// frames' pieces. Every offset and size is checked against the bank, which is outside data.
#include "frontend/frontend.h"

#include "data/data.h"
#include "data/entryReader.h"
#include "platform/platform.h"
#include "render/render.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A sprite found in its bank: its size and its width x height pixels, row by row.
struct SpriteView {
    int width = 0, height = 0;
    const uint8_t* pixels = nullptr;
};

constexpr size_t spriteHeadBytes = 8;

// Banks that were found damaged (where and how long), so that each logs once.
std::vector<std::pair<const uint8_t*, int32_t>> reportedBanks;

void reportDamage(const SpriteBank& bank, int n, const char* what) {
    const std::pair<const uint8_t*, int32_t> key{bank.bytes, bank.size};
    if (std::find(reportedBanks.begin(), reportedBanks.end(), key) != reportedBanks.end())
        return;
    reportedBanks.push_back(key);
    std::printf("[MENU] Sprite bank of %s: sprite %d %s: the bank's damaged sprites are not drawn\n",
                countedWords(bank.size, "byte", "bytes").c_str(), n, what);
}

// Sprite n of the bank; false, with nothing drawn, when the bank does not hold it whole.
bool findSprite(const SpriteBank& bank, int n, SpriteView& sprite) {
    if (!bank.bytes || n < 0)
        return false;
    EntryReader in(bank.bytes, size_t(std::max(bank.size, 0)));
    const int count = in.u16At(0) / 2;
    if (in.failed || count * 2 > bank.size) {
        reportDamage(bank, n, "has no offset table inside the bank");
        return false;
    }
    if (n >= count) {
        if (gameId != VELD3) // the third game asks past the end on purpose; the others never should
            reportDamage(bank, n, "lies past the table");
        return false;
    }
    const size_t offset = in.u16At(size_t(n) * 2);
    const int width = in.u16At(offset + 4), height = in.u16At(offset + 6);
    const uint8_t* pixels = in.bytesAt(offset + spriteHeadBytes, size_t(width) * size_t(height));
    if (in.failed || !pixels) {
        reportDamage(bank, n, "runs past the bank's end");
        return false;
    }
    sprite = {width, height, pixels};
    return true;
}

bool olderGameScreen() { return gameId != ORVANE && auxScreenBuffer; }

// Sprite pixels into auxScreenBuffer from (x, y), cut at `right` and `bottom` (exclusive) and at
// the left and top edges; `transparent` says which bytes leave the screen as it was.
template <class Transparent>
void copySprite(const SpriteView& sprite, int x, int y, int right, int bottom, Transparent transparent) {
    right = std::min(right, screenWidth);
    bottom = std::min(bottom, screenHeight);
    for (int row = std::max(0, -y); row < sprite.height && y + row < bottom; ++row) {
        const uint8_t* source = sprite.pixels + size_t(row) * size_t(sprite.width);
        uint8_t* target = auxScreenBuffer + (y + row) * screenWidth;
        for (int column = std::max(0, -x); column < sprite.width && x + column < right; ++column)
            if (!transparent(source[column]))
                target[x + column] = source[column];
    }
}

bool onScreen(int x, int y) { return x >= 0 && y >= 0 && x < screenWidth && y < screenHeight; }

} // namespace

SpriteBank interfaceSprites() { return {frameSpriteBank, frameSpriteBankSize}; }

void drawSprite(int x, int y, int n, const SpriteBank& bank) {
    SpriteView sprite;
    if (!olderGameScreen() || !onScreen(x, y) || !findSprite(bank, n, sprite))
        return;
    copySprite(sprite, x, y, screenWidth, screenHeight, [](uint8_t p) { return p == 0; });
}

void drawTiledFrame(int x, int y, int n, const SpriteBank& bank) {
    SpriteView sprite;
    if (!olderGameScreen() || gameId == VELD3 || !onScreen(x, y) || !findSprite(bank, n, sprite))
        return;
    copySprite(sprite, x, y, screenWidth, screenHeight, [](uint8_t) { return false; });
}

void drawSpriteClipped(int x, int y, int n, int clipRight, int clipBottom) {
    SpriteView sprite;
    if (!olderGameScreen() || !findSprite(interfaceSprites(), n, sprite))
        return;
    copySprite(sprite, x, y, clipRight, clipBottom, [](uint8_t p) { return p == 0 || p == 11; });
}

void getSpriteSize(int n, const SpriteBank& bank, int& width, int& height) {
    SpriteView sprite;
    if (!findSprite(bank, n, sprite))
        sprite = SpriteView{};
    width = sprite.width;
    height = sprite.height;
}
