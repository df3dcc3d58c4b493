// The picture of a Smacker frame: runs of 4 x 4 blocks, each two-coloured, full, unchanged or
// solid, applied over the frame before.
#include "frontend/smackerVideo.h"

#include "data/data.h"

#include <cstring>

namespace {

// Blocks covered by one type value, by its bits 2 to 7 (the published table of the format).
constexpr int blockRuns[64] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,  16,
                               17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,  29,  30,  31,  32,
                               33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,  45,  46,  47,  48,
                               49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048};

// Held in the two low bits of a type value; a solid block also carries its colour in bits 8 to 15.
enum BlockKind { twoColourBlock = 0, fullBlock = 1, unchangedBlock = 2, solidBlock = 3 };

} // namespace

void SmackerVideo::decodeVideo(const uint8_t* bytes, size_t length) {
    // The escape leaves refer to values decoded earlier in the same picture, so each picture
    // starts with that history at zero.
    for (BigTree* tree : {&mapTree, &colorTree, &fullTree, &typeTree})
        tree->resetLast();
    if (width <= 0 || height <= 0 || frame.size() < size_t(width) * size_t(height))
        return;
    SmackerBitReader bits(bytes, length);
    const int blocksPerRow = width / 4;
    const int blocks = blocksPerRow * (height / 4);
    const size_t stride = size_t(width);
    int block = 0;
    while (block < blocks && !bits.passedEnd()) {
        const int type = typeTree.decode(bits);
        // For example, type 0x1F07 has kind 3 and run index 1: two solid blocks of colour 0x1F.
        int run = blockRuns[(type >> 2) & 0x3F];
        const int kind = type & 3;
        if (kind == unchangedBlock) {
            // Nothing is written, so the previous picture stays. The run may carry block past the
            // end, which simply ends the loop.
            block += run;
            continue;
        }
        for (; run > 0 && block < blocks; --run, ++block) {
            // With a width of 320 there are 80 blocks per row, so block 81 starts at 1 * 4 * 320 +
            // 1 * 4 = 1284.
            uint8_t* out = frame.data() + size_t(block / blocksPerRow) * 4 * stride + size_t(block % blocksPerRow) * 4;
            if (kind == twoColourBlock) {
                // The colours come before the map in the stream. The map's low four bits are the
                // top row, bit 0 its leftmost pixel.
                const int colours = colorTree.decode(bits);
                int map = mapTree.decode(bits);
                const uint8_t high = uint8_t(colours >> 8), low = uint8_t(colours);
                for (int row = 0; row < 4; ++row, out += stride, map >>= 4)
                    for (int x = 0; x < 4; ++x)
                        out[x] = (map >> x) & 1 ? high : low;
            } else if (kind == fullBlock) {
                for (int row = 0; row < 4; ++row, out += stride) {
                    // Each row stores its right pair of pixels before its left pair, so the two
                    // decodes must keep this order.
                    const int right = fullTree.decode(bits);
                    const int left = fullTree.decode(bits);
                    putU16(out + 2, uint32_t(right));
                    putU16(out, uint32_t(left));
                }
            } else {
                std::memset(out, type >> 8, 4);
                std::memset(out + stride, type >> 8, 4);
                std::memset(out + 2 * stride, type >> 8, 4);
                std::memset(out + 3 * stride, type >> 8, 4);
            }
        }
    }
}
