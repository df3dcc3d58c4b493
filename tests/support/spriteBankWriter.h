// Sprite banks as the games keep them: a table of 16-bit offsets from the bank's start, one a
// sprite, then at each a head of four 16-bit values (0, 0, width, height) and the pixels row by
// row. The python3 peer is tools/fixtures/spriteBank.py.
#pragma once
#include <cstdint>
#include <vector>

struct SpriteSpec {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // width x height
};

std::vector<uint8_t> writeSpriteBank(const std::vector<SpriteSpec>& sprites);
// The nine pieces of a frame (corners 20 x 12 and 20 x 20, edges 20 x 8 and 8 x 20, the 40 x 8
// ornament), piece n all of colour firstColour + n: where a frame shows, its pieces are told apart.
std::vector<uint8_t> writeSolidFrameBank(int firstColour);
