// What the second and third games show around the inventory: the picture the game's state chooses
// (game constant 25, the inventory kind), its sprites, the box the selected object turns in, and
// in the third game the picture laid over the dimmed scene.
#include "frontend/inventoryBackdrops.h"
#include "frontend/frontend.h"
#include "frontend/menuInput.h"
#include "frontend/startRoutines.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t inventoryObjectBox[4] = {27, 100, 159, 174};

namespace {

constexpr int kKindConstant = 25;
constexpr int kKinds = 3;

struct Place {
    int x, y;
};

// Second game: the picture entry and the place of the kind's sprite.
constexpr int kVeld2Pictures[kKinds] = {14, 15, 16};
constexpr Place kVeld2SpritePlaces[kKinds] = {{127, 136}, {118, 104}, {124, 131}};

// Third game: the picture entry, the sprite bank entry and the places of its sprites 0, 1 and 2.
constexpr int kVeld3Pictures[kKinds] = {15, 14, 16};
constexpr int kVeld3Banks[kKinds] = {19, 18, 20};
constexpr Place kVeld3SpritePlaces[kKinds][3] = {
    {{0, 100}, {128, 100}, {286, 100}},
    {{0, 100}, {129, 100}, {286, 100}},
    {{0, 140}, {110, 119}, {282, 141}},
};

// The third game's loaded bank, kept while the kind stays the same.
uint8_t* inventorySprites = nullptr;
int32_t inventorySpritesSize = 0;
int32_t inventorySpritesKind = -1;

int inventoryKind() { return gameConstant(kKindConstant); }
bool isKind(int kind) { return kind >= 0 && kind < kKinds; }

void useInventoryObjectBox() {
    inventoryObjectBox[0] = 27;
    inventoryObjectBox[1] = 100;
    inventoryObjectBox[2] = 159;
    inventoryObjectBox[3] = 174;
    setProjectionParameters(93, 137, 128, 400, 390);
}

} // namespace

void loadInventoryPictureVeld2() {
    const int kind = inventoryKind();
    if (!isKind(kind))
        return;
    const int entry = kVeld2Pictures[kind];
    if (fullScreenPictureHook)
        fullScreenPictureHook("OBR_RESS", entry);
    int size = 0;
    uint8_t* picture = loadPak("OBR_RESS", entry, &size);
    if (auxScreenBuffer) {
        if (picture && size >= screenBytes) {
            std::memcpy(auxScreenBuffer, picture, screenBytes);
        } else {
            std::printf("[INV] Entry %d of OBR_RESS is %s: the inventory shows no picture\n", entry,
                        picture ? "shorter than a picture" : "missing");
            std::memset(auxScreenBuffer, 0, screenBytes);
        }
    }
    std::free(picture);
    useInventoryObjectBox();
}

void drawInventorySpriteVeld2() {
    const int kind = inventoryKind();
    if (!isKind(kind))
        return;
    const Place place = kVeld2SpritePlaces[kind];
    drawSprite(place.x, place.y, kind, {veld2InventorySprites, veld2InventorySpritesSize});
}

void loadInventoryPictureVeld3() {
    if (dimmedScreen.size() != size_t(screenBytes))
        buildDimmedScreen();
    int kind = inventoryKind();
    if (!isKind(kind))
        kind = 0;
    uint8_t* picture = loadResourceOrExit(kVeld3Pictures[kind], screenBytes);
    inventoryBackdrop = dimmedScreen;
    for (size_t i = 0; i < size_t(screenBytes); ++i)
        if (picture[i] != 0)
            inventoryBackdrop[i] = picture[i];
    std::free(picture);
    if (auxScreenBuffer)
        std::memcpy(auxScreenBuffer, inventoryBackdrop.data(), screenBytes);
    if (kind != inventorySpritesKind) {
        forgetInventorySprites();
        inventorySprites = loadResourceOrExit(kVeld3Banks[kind], 2, &inventorySpritesSize);
        inventorySpritesKind = kind;
    }
    useInventoryObjectBox();
}

void forgetInventorySprites() {
    std::free(inventorySprites);
    inventorySprites = nullptr;
    inventorySpritesSize = 0;
    inventorySpritesKind = -1;
}

void drawInventorySpritesVeld3() {
    if (!inventorySprites || !isKind(inventorySpritesKind))
        return;
    for (int n = 0; n < 3; ++n) {
        const Place place = kVeld3SpritePlaces[inventorySpritesKind][n];
        drawSprite(place.x, place.y, n, {inventorySprites, inventorySpritesSize});
    }
}
