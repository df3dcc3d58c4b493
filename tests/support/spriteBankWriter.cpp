/*
 * Builds sprite banks in memory. The offset table is reserved first, then each sprite is appended
 * and its table entry filled in.
 */
#include "support/spriteBankWriter.h"

#include <cstddef>

namespace {
void put16(std::vector<uint8_t>& out, size_t at, unsigned value) {
    out[at] = uint8_t(value);
    out[at + 1] = uint8_t(value >> 8);
}
} // namespace

std::vector<uint8_t> writeSpriteBank(const std::vector<SpriteSpec>& sprites) {
    std::vector<uint8_t> bank(sprites.size() * 2);
    for (size_t i = 0; i < sprites.size(); ++i) {
        // The bank's present size is where this sprite starts. With nine sprites the first is at
        // 18; if it is 20 x 12, the second is at 18 + 8 + 240 = 266. Offsets must fit in 16 bits.
        put16(bank, i * 2, unsigned(bank.size()));
        const size_t head = bank.size();
        // The new bytes are zero, which gives the head's first two values.
        bank.resize(head + 8);
        put16(bank, head + 4, unsigned(sprites[i].width));
        put16(bank, head + 6, unsigned(sprites[i].height));
        bank.insert(bank.end(), sprites[i].pixels.begin(), sprites[i].pixels.end());
    }
    return bank;
}

std::vector<uint8_t> writeSolidFrameBank(int firstColour) {
    const int sizes[9][2] = {{20, 12}, {20, 12}, {20, 20}, {20, 20}, {20, 8}, {20, 8}, {8, 20}, {8, 20}, {40, 8}};
    std::vector<SpriteSpec> pieces;
    for (int n = 0; n < 9; ++n)
        pieces.push_back(
            {sizes[n][0], sizes[n][1], std::vector<uint8_t>(size_t(sizes[n][0] * sizes[n][1]), uint8_t(firstColour + n))});
    return writeSpriteBank(pieces);
}
