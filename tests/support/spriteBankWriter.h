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
