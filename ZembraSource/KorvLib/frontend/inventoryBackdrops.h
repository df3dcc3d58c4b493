// The inventory backdrops of the second and third games, inside the front end. The third game's:
// the scene dimmed to the eight colours 120-127, first from the 8-bit picture, then from the
// true-colour snapshot, with the inventory picture laid over it.
#pragma once
#include <cstdint>
#include <vector>

// The dimmed scene and the backdrop made of it (64 000 bytes each; empty while the inventory is
// closed), and the frames left until the snapshot replaces the 8-bit version.
extern std::vector<uint8_t> dimmedScreen;
extern std::vector<uint8_t> inventoryBackdrop;
extern int32_t dimmedRefreshCountdown;

// The dimmed colour of a palette entry.
inline uint8_t dimmedColour(int entry) { return uint8_t(120 + ((entry >> 1) & 7)); }

// Nearest palette entries of 8-bit colours, remembered per 5-bit colour cell: the first colour
// that falls into a cell decides it for every later one.
struct PaletteCache {
    explicit PaletteCache(const uint8_t* palette);
    // The entry 16-255 of the palette with the smallest squared distance to (r, g, b), the lowest
    // of equal ones; taken from the cache when the colour's cell was asked before.
    int nearest(int r, int g, int b);

private:
    const uint8_t* palette;
    std::vector<int16_t> cells;
};

// The snapshot's RGBA pixels (rows top-down) scaled to 320 x 200 by dropping or repeating pixels
// and dimmed through the palette into `dimmed` (64 000 bytes); false, with nothing written, when
// there are no pixels.
bool dimSnapshot(const uint8_t* rgba, int width, int height, const uint8_t* palette, uint8_t* dimmed);

// Frees the third game's inventory sprites: the next picture loads its kind's bank again.
void forgetInventorySprites();
