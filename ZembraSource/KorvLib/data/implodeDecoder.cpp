#include "data/data.h"
#include "data/implodeDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Bits come least significant first; bytes past the end read as 0 (an entry whose stream ends
// early decodes on with zero bits, as the games' decoder does).
struct BitInput {
    const uint8_t* next;
    const uint8_t* end;
    uint64_t bits = 0;
    uint32_t count = 0; // valid bits in `bits`

    BitInput(const uint8_t* data, uint32_t size) : next(data), end(data + size) {}

    // Leaves at least 56 bits in the buffer.
    inline void refill() {
        if (end - next >= 8) [[likely]] {
            uint64_t word;
            std::memcpy(&word, next, 8); // little-endian host
            bits |= word << count;
            next += 7 - (count >> 3);
            count |= 56;
            return;
        }
        while (count <= 56) {
            if (next < end)
                bits |= uint64_t(*next++) << count;
            count += 8;
        }
    }
    inline uint32_t peek(uint32_t n) const { return uint32_t(bits & ((uint64_t(1) << n) - 1)); }
    inline void drop(uint32_t n) {
        bits >>= n;
        count -= n;
    }
    inline uint32_t take(uint32_t n) {
        uint32_t v = peek(n);
        drop(n);
        return v;
    }
};

constexpr int kMaxCodeLength = 16;

// A decoder for one Shannon-Fano tree. The stored codes are the complements of canonical prefix
// codes (shorter first, symbol order within a length), sent first bit first. The look-up table maps
// the next kFastBits stream bits straight to a symbol and the number of bits it takes; longer codes
// take the slow path. The literal tree's table is indexed with the literal flag bit in front of the
// code (`skip` bits of value `prefix`), so that a literal costs one look-up.
template <int kFastBits> struct CodeTree {
    uint16_t fast[1 << kFastBits]; // (symbol << 8) | bits taken; 0: take the slow path
    uint16_t countOfLength[kMaxCodeLength + 1];
    uint16_t symbolsInOrder[256];

    // False for lengths that cannot form a prefix code (over-subscribed) or give no code at all.
    bool build(const uint8_t* lengths, int symbols, int skip = 0, uint32_t prefix = 0) {
        std::memset(countOfLength, 0, sizeof countOfLength);
        for (int s = 0; s < symbols; ++s)
            countOfLength[lengths[s]]++;
        countOfLength[0] = 0;
        int left = 1;
        int used = 0;
        for (int len = 1; len <= kMaxCodeLength; ++len) {
            left <<= 1;
            left -= countOfLength[len];
            used += countOfLength[len];
            if (left < 0)
                return false;
        }
        if (used == 0)
            return false;
        uint16_t offsets[kMaxCodeLength + 2];
        offsets[1] = 0;
        for (int len = 1; len <= kMaxCodeLength; ++len)
            offsets[len + 1] = uint16_t(offsets[len] + countOfLength[len]);
        for (int s = 0; s < symbols; ++s)
            if (lengths[s])
                symbolsInOrder[offsets[lengths[s]]++] = uint16_t(s);

        std::memset(fast, 0, sizeof fast);
        const int codeBits = kFastBits - skip;
        uint32_t code = 0;
        int index = 0;
        for (int len = 1; len <= kMaxCodeLength; ++len) {
            for (int k = 0; k < countOfLength[len]; ++k, ++index, ++code) {
                if (len > codeBits)
                    continue;
                // stream pattern: complement of the code, most significant bit first
                const uint32_t sent = ~code & ((1u << len) - 1);
                uint32_t pattern = 0;
                for (int b = 0; b < len; ++b)
                    pattern |= ((sent >> (len - 1 - b)) & 1u) << b;
                const uint16_t entry = uint16_t((symbolsInOrder[index] << 8) | (len + skip));
                for (uint32_t fill = pattern; fill < (1u << codeBits); fill += 1u << len)
                    fast[(fill << skip) | prefix] = entry;
            }
            code <<= 1;
        }
        return true;
    }

    // A code longer than the table, read bit by bit from `bits`: an entry as in the table (the
    // bits counted from the start of `bits`), or 0 for a bit pattern that is no code.
    [[gnu::noinline]] uint32_t decodeSlow(uint64_t bits) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxCodeLength; ++len) {
            code |= int((bits & 1) ^ 1u);
            bits >>= 1;
            const int count = countOfLength[len];
            if (code - count < first)
                return uint32_t(symbolsInOrder[index + (code - first)]) << 8 | uint32_t(len);
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return 0;
    }

    // The next symbol, or -1 for a bit pattern that is no code. Needs 16 bits in the input.
    inline int decode(BitInput& in) const {
        uint32_t entry = fast[in.bits & ((1u << kFastBits) - 1)];
        if (!entry) [[unlikely]] {
            entry = decodeSlow(in.bits);
            if (!entry)
                return -1;
        }
        in.drop(entry & 63);
        return int(entry >> 8);
    }
};

// The literal tree's table takes the literal flag and codes of up to 11 bits; lengths and distances
// have 64 codes each, mostly short.
constexpr int kLiteralBits = 12;
using LiteralTree = CodeTree<kLiteralBits>;
using MatchTree = CodeTree<9>;

// Reads one tree description into lengths[0..symbols-1]: a byte with the number of following bytes
// minus one, then per byte a bit length (low nibble + 1) and a repeat count (high nibble + 1).
// Lengths that the description does not reach keep their previous values. A description that runs
// past the tree's number of codes is refused (it would write past the lengths).
bool readTreeDescription(BitInput& in, uint8_t* lengths, int symbols) {
    in.refill();
    int bytes = int(in.take(8)) + 1;
    int symbol = 0;
    while (bytes-- > 0) {
        in.refill();
        const uint32_t b = in.take(8);
        const int length = int(b & 15) + 1;
        const int repeat = int(b >> 4) + 1;
        if (symbol + repeat > symbols)
            return false;
        std::memset(lengths + symbol, length, size_t(repeat));
        symbol += repeat;
    }
    return true;
}

// Room that the fast copies may write beyond a match before later bytes overwrite it.
constexpr size_t kCopySlack = 16;

// Moves `length` bytes, and up to kWord - 1 more, a word at a time; the source must lie at least a
// word back so that every word read is already written.
template <size_t kWord> inline void copyInWords(uint8_t* to, const uint8_t* from, size_t length) {
    uint8_t* const end = to + length;
    do {
        uint8_t word[kWord];
        std::memcpy(word, from, kWord);
        std::memcpy(to, word, kWord);
        to += kWord;
        from += kWord;
    } while (to < end);
}

// Copies a match of `length` bytes from `distance` back. With room for kCopySlack more bytes after
// it (later bytes overwrite what lands there), whole words move at once: 16 bytes when the source
// lies that far back, else 8. A run of one byte is a fill; other near sources, and matches at the
// end of the output, go byte by byte.
inline void copyMatch(uint8_t* to, size_t distance, size_t length, size_t room) {
    const uint8_t* from = to - distance;
    if (length + kCopySlack <= room) [[likely]] {
        if (distance >= 16)
            return copyInWords<16>(to, from, length);
        if (distance >= 8)
            return copyInWords<8>(to, from, length);
    }
    if (distance == 1) {
        std::memset(to, from[0], length);
        return;
    }
    for (size_t i = 0; i < length; ++i)
        to[i] = from[i];
}

// Output that a bit pattern which is no code leaves: the games' decoder copies its 32 KB dictionary
// to the output each time it fills, so only the whole blocks before the stop reach it.
inline uint32_t deliveredBeforeStop(const uint8_t* to, const uint8_t* out) {
    constexpr uint32_t kDictionaryBytes = 32768;
    return uint32_t(to - out) / kDictionaryBytes * kDictionaryBytes;
}

// `in` is a copy so that its bits stay in registers.
template <bool kLiteralTree, int kLowDistanceBits>
uint32_t explodeStream(BitInput in, uint8_t* const out, uint32_t outSize, const LiteralTree* literals, const MatchTree& lengthTree,
                   const MatchTree& distanceTree) {
    constexpr uint32_t minMatch = kLiteralTree ? 3 : 2;
    constexpr uint32_t lowMask = (1u << kLowDistanceBits) - 1;
    uint8_t* to = out;
    uint8_t* const end = out + outSize;
    while (to < end) {
        in.refill();      // 56 bits: flag 1 + low bits 7 + distance code 16 + length code 16 + extra 8
        if constexpr (kLiteralTree) {
            // A refill holds four literals of the table (12 bits at most each, flag included).
            constexpr uint32_t mask = (1u << kLiteralBits) - 1;
            uint16_t entry = literals->fast[in.bits & mask];
            if (entry) {
                int more = 3;
                do {
                    in.drop(entry & 63);
                    *to++ = uint8_t(entry >> 8);
                    if (to == end)
                        break;
                    entry = literals->fast[in.bits & mask];
                } while (entry && more-- > 0);
                continue;
            }
            if (in.bits & 1) {
                const uint32_t slow = literals->decodeSlow(in.bits >> 1);
                if (!slow)
                    return deliveredBeforeStop(to, out);
                in.drop((slow & 63) + 1);
                *to++ = uint8_t(slow >> 8);
                continue;
            }
        } else {
            if (in.bits & 1) {
                int more = 5; // a refill holds six literals of 9 bits
                do {
                    *to++ = uint8_t(in.bits >> 1);
                    in.drop(9);
                } while ((in.bits & 1) && to < end && more-- > 0);
                continue;
            }
        }
        const uint32_t low = uint32_t(in.bits >> 1) & lowMask;
        in.drop(1 + kLowDistanceBits);
        const int distanceCode = distanceTree.decode(in);
        if (distanceCode < 0)
            return deliveredBeforeStop(to, out);
        const size_t distance = (size_t(distanceCode) << kLowDistanceBits) + low + 1;
        const int lengthCode = lengthTree.decode(in);
        if (lengthCode < 0)
            return deliveredBeforeStop(to, out);
        size_t length = size_t(lengthCode) + minMatch;
        if (lengthCode == 63)
            length += in.take(8);
        const size_t room = size_t(end - to);
        if (length > room) [[unlikely]]
            length = room; // the stream describes more than the entry holds: drop the rest
        // bytes before the start of the output read as 0
        if (distance > size_t(to - out)) [[unlikely]] {
            const size_t zeros = std::min(distance - size_t(to - out), length);
            std::memset(to, 0, zeros);
            to += zeros;
            length -= zeros;
            if (length == 0)
                continue;
        }
        copyMatch(to, distance, length, size_t(end - to));
        to += length;
    }
    return outSize;
}

} // namespace

uint32_t explodePakEntry(const uint8_t* packed, uint8_t* output, uint32_t packedSize, uint32_t unpackedSize, uint8_t info) {
    if (!output || (!packed && packedSize))
        return 0;
    const bool literalTree = info & 4;
    const bool bigDictionary = info & 2;
    BitInput in(packed, packedSize);
    uint8_t lengths[256] = {};
    LiteralTree literalCodes;
    MatchTree lengthCodes, distanceCodes;
    // Lengths that form no prefix code give no tables: nothing is decoded.
    if (literalTree) {
        if (!readTreeDescription(in, lengths, 256) || !literalCodes.build(lengths, 256, 1, 1))
            return 0;
    }
    if (!readTreeDescription(in, lengths, 64) || !lengthCodes.build(lengths, 64))
        return 0;
    if (!readTreeDescription(in, lengths, 64) || !distanceCodes.build(lengths, 64))
        return 0;
    // The 8 KB dictionary sends 7 low distance bits, the 4 KB one 6.
    if (literalTree && bigDictionary)
        return explodeStream<true, 7>(in, output, unpackedSize, &literalCodes, lengthCodes, distanceCodes);
    if (literalTree)
        return explodeStream<true, 6>(in, output, unpackedSize, &literalCodes, lengthCodes, distanceCodes);
    if (bigDictionary)
        return explodeStream<false, 7>(in, output, unpackedSize, nullptr, lengthCodes, distanceCodes);
    return explodeStream<false, 6>(in, output, unpackedSize, nullptr, lengthCodes, distanceCodes);
}
