#include "data/data.h"
#include "data/implodeDecoder.h"

#include <cstring>

namespace {

// Bits come least significant first; bytes past the end read as 0, and the reader counts how far
// past the end it was made to go so that a truncated stream is caught at the end.
struct BitInput {
    const uint8_t* next;
    const uint8_t* end;
    uint64_t bits = 0;
    int count = 0;      // valid bits in `bits`
    uint64_t padded = 0; // zero bytes fed after the end

    BitInput(const uint8_t* data, uint32_t size) : next(data), end(data + size) {}

    // Leaves at least 56 bits in the buffer.
    inline void refill() {
        if (end - next >= 8) {
            uint64_t word;
            std::memcpy(&word, next, 8); // little-endian host
            bits |= word << count;
            next += (63 - count) >> 3;
            count |= 56;
            return;
        }
        while (count <= 56) {
            if (next < end)
                bits |= uint64_t(*next++) << count;
            else
                ++padded;
            count += 8;
        }
    }
    inline uint32_t peek(int n) const { return uint32_t(bits & ((uint64_t(1) << n) - 1)); }
    inline void drop(int n) {
        bits >>= n;
        count -= n;
    }
    inline uint32_t take(int n) {
        uint32_t v = peek(n);
        drop(n);
        return v;
    }
    // Whether the bits used so far all came from the stream itself.
    bool withinStream() const { return uint64_t(count) >= padded * 8; }
};

constexpr int kMaxCodeLength = 16;

// A decoder for one Shannon-Fano tree. The stored codes are the complements of canonical prefix
// codes (shorter first, symbol order within a length), sent first bit first; the first-level table
// maps the next `fastBits` stream bits straight to a symbol, longer codes take the slow path.
struct CodeTree {
    static constexpr int kFastBitsMax = 10;
    int fastBits = 0;
    uint16_t fast[1 << kFastBitsMax]; // (symbol << 5) | length; 0: take the slow path
    uint16_t countOfLength[kMaxCodeLength + 1];
    uint16_t symbolsInOrder[256];

    // False for lengths that cannot form a prefix code (over-subscribed) or give no code at all.
    bool build(const uint8_t* lengths, int symbols, int tableBits) {
        fastBits = tableBits;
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

        std::memset(fast, 0, sizeof(uint16_t) << fastBits);
        uint32_t code = 0;
        int index = 0;
        for (int len = 1; len <= kMaxCodeLength; ++len) {
            for (int k = 0; k < countOfLength[len]; ++k, ++index, ++code) {
                if (len > fastBits)
                    continue;
                // stream pattern: complement of the code, most significant bit first
                const uint32_t sent = ~code & ((1u << len) - 1);
                uint32_t pattern = 0;
                for (int b = 0; b < len; ++b)
                    pattern |= ((sent >> (len - 1 - b)) & 1u) << b;
                const uint16_t entry = uint16_t((symbolsInOrder[index] << 5) | len);
                for (uint32_t fill = pattern; fill < (1u << fastBits); fill += 1u << len)
                    fast[fill] = entry;
            }
            code <<= 1;
        }
        return true;
    }

    // The next symbol, or -1 for a bit pattern that is no code. Needs 16 bits in the input.
    inline int decode(BitInput& in) const {
        const uint16_t entry = fast[in.peek(fastBits)];
        if (entry) {
            in.drop(entry & 31);
            return entry >> 5;
        }
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxCodeLength; ++len) {
            code |= int(in.take(1) ^ 1u);
            const int count = countOfLength[len];
            if (code - count < first)
                return symbolsInOrder[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return -1;
    }
};

// Reads one tree description into lengths[0..symbols-1]: a byte with the number of following bytes
// minus one, then per byte a bit length (low nibble + 1) and a repeat count (high nibble + 1).
// Lengths that the description does not reach keep their previous values. A description that runs
// past the tree's number of codes is refused.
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
    return in.withinStream();
}

template <bool kLiteralTree>
bool explodeStream(BitInput& in, uint8_t* out, uint32_t outSize, const CodeTree* literals, const CodeTree& lengthTree,
                   const CodeTree& distanceTree, int lowDistanceBits, int minMatch) {
    uint32_t pos = 0;
    while (pos < outSize) {
        if (in.padded && !in.withinStream())
            return false; // the stream ran out before the entry was whole
        in.refill(); // 56 bits: flag 1 + low bits 7 + distance code 16 + length code 16 + extra 8
        if (in.take(1)) {
            int literal;
            if constexpr (kLiteralTree) {
                literal = literals->decode(in);
                if (literal < 0)
                    return false;
            } else {
                literal = int(in.take(8));
            }
            out[pos++] = uint8_t(literal);
            continue;
        }
        const uint32_t low = in.take(lowDistanceBits);
        const int distanceCode = distanceTree.decode(in);
        if (distanceCode < 0)
            return false;
        const uint32_t distance = (uint32_t(distanceCode) << lowDistanceBits) + low + 1;
        const int lengthCode = lengthTree.decode(in);
        if (lengthCode < 0)
            return false;
        uint32_t length = uint32_t(lengthCode + minMatch);
        if (lengthCode == 63)
            length += in.take(8);
        if (length > outSize - pos)
            length = outSize - pos; // the stream describes more than the entry holds: drop the rest
        // bytes before the start of the output read as 0
        if (distance > pos) {
            const uint32_t zeros = distance - pos < length ? distance - pos : length;
            std::memset(out + pos, 0, zeros);
            pos += zeros;
            length -= zeros;
        }
        uint8_t* to = out + pos;
        const uint8_t* from = to - distance;
        if (distance >= length) {
            std::memcpy(to, from, length);
        } else {
            for (uint32_t i = 0; i < length; ++i)
                to[i] = from[i];
        }
        pos += length;
    }
    return in.withinStream();
}

} // namespace

bool explodePakEntry(const uint8_t* packed, uint8_t* output, uint32_t packedSize, uint32_t unpackedSize,
                     uint8_t info) {
    if (!output || (!packed && packedSize))
        return false;
    const bool literalTree = info & 4;
    const bool bigDictionary = info & 2;
    BitInput in(packed, packedSize);
    uint8_t lengths[256] = {};
    CodeTree literalCodes, lengthCodes, distanceCodes;
    if (literalTree) {
        if (!readTreeDescription(in, lengths, 256) || !literalCodes.build(lengths, 256, 10))
            return false;
    }
    if (!readTreeDescription(in, lengths, 64) || !lengthCodes.build(lengths, 64, 8))
        return false;
    if (!readTreeDescription(in, lengths, 64) || !distanceCodes.build(lengths, 64, 8))
        return false;
    const int lowBits = bigDictionary ? 7 : 6;
    if (literalTree)
        return explodeStream<true>(in, output, unpackedSize, &literalCodes, lengthCodes, distanceCodes, lowBits, 3);
    return explodeStream<false>(in, output, unpackedSize, nullptr, lengthCodes, distanceCodes, lowBits, 2);
}
