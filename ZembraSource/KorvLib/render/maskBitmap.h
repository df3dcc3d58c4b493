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
};

// One list per room view of the current camera, in the views' order.
extern std::vector<std::vector<MaskBitmap>> maskBitmaps;

// A run-length mask record: 12-byte header, then per row a span count and {skip, length} pairs.
// The bitmap is cleared first; decoding stops at the first row or pair that would read past end,
// and pixels past the picture's last one are skipped. A header that does not fit gives an empty mask.
void decodeMaskBitmap(MaskBitmap& out, const uint8_t* data, const uint8_t* end);
// Decodes every mask of a mask entry (an offset table of views, each an offset table of records)
// into maskBitmaps and the back end's textures. Offsets and counts outside the entry leave that
// mask empty with a "[MASK]" line.
void decodeMaskEntry(const uint8_t* entry, int size, const char* archive, int camera);
