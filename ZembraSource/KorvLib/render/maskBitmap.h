// Masks of a camera: the parts of its picture that stand in front of objects, kept as 320 x 200
// bitmaps for pixel tests and handed to the back end as textures.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct MaskBitmap {
    uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint16_t word = 1; // copied from the record, 1 in an empty mask
    uint16_t rowCount = 1;
    std::array<uint8_t, 320 * 200> pixels{}; // 255 where the mask covers
    // The box handed to the back end with the pixels; false: the mask gets no texture.
    bool textured = false;
    int32_t textureBox[4] = {0, 0, 0, 0};
};

// The masks one camera keeps, all views together (a bitmap is 64 000 bytes): counts beyond it come
// only from damaged data, and the masks past it are left out with a "[MASK]" line.
constexpr int maxCameraMasks = 256;

// One list per room view of the current camera, in the views' order.
extern std::vector<std::vector<MaskBitmap>> maskBitmaps;

// A run-length mask record: 12-byte header, then per row a span count and {skip, length} pairs.
// The bitmap is cleared first; decoding stops at the first row or pair that would read past end,
// and pixels past the picture's last one are skipped. A header that does not fit gives an empty mask.
void decodeMaskBitmap(MaskBitmap& out, const uint8_t* data, const uint8_t* end);
// Decodes every mask of a mask entry (an offset table of views, each an offset table of records)
// into maskBitmaps. Offsets and counts outside the entry leave that mask empty with a "[MASK]" line.
void decodeMaskEntry(const uint8_t* entry, int size, const char* archive, int camera);
// The masks of camera N of the floor into maskBitmaps, from the game's mask archives (the readers
// of readCameraMasks, without the textures).
void readCameraMaskBitmaps(int camera);
void readWindowsEditionMaskBitmaps(int camera);
// Replaces the back end's mask textures with those of maskBitmaps (view v, mask m).
void buildMaskTextures();
