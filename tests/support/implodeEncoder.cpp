/*
 * Makes an imploded stream in two steps: parseForImplode turns bytes into literals and copies, and
 * implodeTokens counts their symbols, builds Huffman codes and writes the trees, then the tokens.
 * Both steps need the same info, as its bits set the window, the low distance bits and the
 * shortest copy. expandTokens plays a token list back without any bit coding, and
 * zipWithImplodedEntry wraps a finished stream as a one-entry archive.
 */
#include "support/implodeEncoder.h"

#include "support/littleEndian.h"

#include <algorithm>
#include <queue>

namespace {

// Bits fill `bits` from bit 0 up and leave as a byte at the eighth; finish pads the last byte with
// zeros, so it comes once, after the last put.
struct BitWriter {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    void put(uint32_t value, int n) { // least significant bit first
        for (int i = 0; i < n; ++i) {
            bits |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                out.push_back(uint8_t(bits));
                bits = 0;
                count = 0;
            }
        }
    }
    std::vector<uint8_t> finish() {
        if (count)
            out.push_back(uint8_t(bits));
        return out;
    }
};

// Huffman code lengths for every symbol (each gets at least one bit), at most 16 bits long.
std::vector<int> codeLengths(std::vector<uint64_t> freq) {
    const int n = int(freq.size());
    for (auto& f : freq)
        f += 1;
    for (;;) {
        // n leaves and n - 1 joined nodes fit in 2n places; the root keeps -1, which ends the
        // depth walk below.
        std::vector<int> parent(2 * n, -1);
        using Node = std::pair<uint64_t, int>;
        std::priority_queue<Node, std::vector<Node>, std::greater<Node>> heap;
        for (int i = 0; i < n; ++i)
            heap.push({freq[i], i});
        int next = n;
        while (heap.size() > 1) {
            Node a = heap.top();
            heap.pop();
            Node b = heap.top();
            heap.pop();
            parent[a.second] = parent[b.second] = next;
            heap.push({a.first + b.first, next++});
        }
        std::vector<int> lengths(n);
        int longest = 0;
        for (int i = 0; i < n; ++i) {
            int depth = 0;
            for (int p = parent[i]; p != -1; p = parent[p])
                ++depth;
            lengths[i] = depth;
            longest = std::max(longest, depth);
        }
        if (longest <= 16)
            return lengths;
        // Too deep: halving flattens the counts (1000 and 1 become 501 and 1), and as they sink
        // towards 1 and 2 the tree gets shallow enough.
        for (auto& f : freq)
            f = (f >> 1) + 1;
    }
}

struct Code {
    uint32_t bits = 0; // in sending order, first bit least significant
    int length = 0;
};

// Canonical codes (shorter first, symbol order within a length), complemented, first bit the
// code's most significant one.
std::vector<Code> treeCodes(const std::vector<int>& lengths) {
    // Lengths {1, 2, 2} give codes 0, 10 and 11, complemented 1, 01 and 00; with the first bit
    // lowest these are stored as 1, 2 and 0.
    std::vector<Code> codes(lengths.size());
    uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        for (size_t s = 0; s < lengths.size(); ++s) {
            if (lengths[s] != len)
                continue;
            const uint32_t sent = ~code & ((1u << len) - 1);
            uint32_t bits = 0;
            for (int b = 0; b < len; ++b)
                bits |= ((sent >> (len - 1 - b)) & 1u) << b;
            codes[s] = {bits, len};
            ++code;
        }
        code <<= 1;
    }
    return codes;
}

// A byte holds run - 1 above length - 1, hence runs of at most 16 and lengths of 1 to 16. Twenty
// symbols of length 8 give F7 and 37 (hex), after a count byte of 1.
void writeTreeDescription(BitWriter& w, const std::vector<int>& lengths) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < lengths.size();) {
        size_t run = 1;
        while (i + run < lengths.size() && run < 16 && lengths[i + run] == lengths[i])
            ++run;
        bytes.push_back(uint8_t((run - 1) << 4 | (lengths[i] - 1)));
        i += run;
    }
    w.put(uint32_t(bytes.size() - 1), 8);
    for (uint8_t b : bytes)
        w.put(b, 8);
}

void putCode(BitWriter& w, const Code& c) { w.put(c.bits, c.length); }

} // namespace

// The counting pass and the writing pass must map a token to the same symbols. A copy needs a
// distance of at least 1 and a length of at least minMatch, or the indexes go below zero.
std::vector<uint8_t> implodeTokens(const std::vector<ImplodeToken>& tokens, uint8_t info) {
    const bool literalTree = info & 4;
    const int lowBits = (info & 2) ? 7 : 6;
    const int minMatch = literalTree ? 3 : 2;
    std::vector<uint64_t> litFreq(256), lenFreq(64), distFreq(64);
    for (const ImplodeToken& t : tokens) {
        if (t.literal) {
            litFreq[t.byte]++;
        } else {
            // Lengths from minMatch + 63 up share code 63 and carry the rest in an extra byte:
            // with minMatch 3, length 70 is code 63 and extra 4.
            lenFreq[std::min(t.length - minMatch, 63)]++;
            // Distance 1000 with 6 low bits: 999 splits into code 15 and low bits 39.
            distFreq[(t.distance - 1) >> lowBits]++;
        }
    }
    const std::vector<int> litLengths = codeLengths(litFreq), lenLengths = codeLengths(lenFreq),
                           distLengths = codeLengths(distFreq);
    const std::vector<Code> litCodes = treeCodes(litLengths), lenCodes = treeCodes(lenLengths),
                            distCodes = treeCodes(distLengths);
    BitWriter w;
    if (literalTree)
        writeTreeDescription(w, litLengths);
    writeTreeDescription(w, lenLengths);
    writeTreeDescription(w, distLengths);
    for (const ImplodeToken& t : tokens) {
        if (t.literal) {
            w.put(1, 1);
            if (literalTree)
                putCode(w, litCodes[t.byte]);
            else
                w.put(t.byte, 8);
            continue;
        }
        w.put(0, 1);
        const uint32_t d = uint32_t(t.distance - 1);
        w.put(d & ((1u << lowBits) - 1), lowBits);
        putCode(w, distCodes[d >> lowBits]);
        const int code = std::min(t.length - minMatch, 63);
        putCode(w, lenCodes[code]);
        if (code == 63)
            w.put(uint32_t(t.length - minMatch - 63), 8);
    }
    return w.finish();
}

// Positions with the same three-byte hash form a chain: head holds the newest, prev leads to older
// ones and -1 ends it.
std::vector<ImplodeToken> parseForImplode(const std::vector<uint8_t>& data, uint8_t info) {
    const bool literalTree = info & 4;
    const int window = (info & 2) ? 8192 : 4096;
    const int minMatch = literalTree ? 3 : 2;
    const int maxMatch = minMatch + 63 + 255;
    const int n = int(data.size());
    constexpr int kHashBits = 15;
    std::vector<int> head(1 << kHashBits, -1), prev(n, -1);
    auto hashAt = [&](int i) { return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & ((1 << kHashBits) - 1); };
    auto insert = [&](int i) {
        if (i + 2 < n) {
            const int h = hashAt(i);
            prev[i] = head[h];
            head[h] = i;
        }
    };
    std::vector<ImplodeToken> tokens;
    int i = 0;
    while (i < n) {
        int bestLength = 0, bestDistance = 0;
        if (i + 2 < n) {
            int chain = 32;
            // Positions only get older along the chain, so the first one outside the window ends
            // the search; 32 tries bound the time on repetitive data.
            for (int j = head[hashAt(i)]; j >= 0 && i - j <= window && chain-- > 0; j = prev[j]) {
                int len = 0;
                const int limit = std::min(maxMatch, n - i);
                // j + len may run past i, so a run matches itself: five equal bytes become a
                // literal and a copy of 4 from distance 1.
                while (len < limit && data[j + len] == data[i + len])
                    ++len;
                // On equal lengths the nearer copy stays.
                if (len > bestLength) {
                    bestLength = len;
                    bestDistance = i - j;
                }
            }
        }
        // The hash covers three bytes, so pairs are not used, even where minMatch is 2.
        if (bestLength >= std::max(minMatch, 3)) {
            ImplodeToken t;
            t.literal = false;
            t.distance = bestDistance;
            t.length = bestLength;
            tokens.push_back(t);
            // Bytes inside the copy are entered too, so that later copies can start there.
            for (int k = 0; k < bestLength; ++k)
                insert(i + k);
            i += bestLength;
        } else {
            ImplodeToken t;
            t.byte = data[i];
            tokens.push_back(t);
            insert(i);
            ++i;
        }
    }
    return tokens;
}

std::vector<uint8_t> implode(const std::vector<uint8_t>& data, uint8_t info) {
    return implodeTokens(parseForImplode(data, info), info);
}

std::vector<uint8_t> expandTokens(const std::vector<ImplodeToken>& tokens) {
    std::vector<uint8_t> out;
    for (const ImplodeToken& t : tokens) {
        if (t.literal) {
            out.push_back(t.byte);
            continue;
        }
        // Byte by byte, since a copy longer than its distance reads bytes it has just written.
        for (int k = 0; k < t.length; ++k) {
            const long from = long(out.size()) - t.distance;
            out.push_back(from < 0 ? 0 : out[size_t(from)]);
        }
    }
    return out;
}

// CRC-32 of the ZIP format (reflected polynomial 0xEDB88320).
static uint32_t zipCrc(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<uint8_t> zipWithImplodedEntry(const std::string& entryName, const std::vector<uint8_t>& imploded,
                                          const std::vector<uint8_t>& original, uint8_t info) {
    const uint32_t crc = zipCrc(original);
    const uint16_t flags = info & 6;
    std::vector<uint8_t> z;
    put32(z, 0x04034b50);
    put16(z, 10); // version needed: 1.0
    put16(z, flags);
    put16(z, 6); // imploded
    put16(z, 0);
    put16(z, 0x21); // 1980-01-01
    put32(z, crc);
    put32(z, uint32_t(imploded.size()));
    put32(z, uint32_t(original.size()));
    put16(z, uint16_t(entryName.size()));
    put16(z, 0);
    z.insert(z.end(), entryName.begin(), entryName.end());
    z.insert(z.end(), imploded.begin(), imploded.end());
    const uint32_t central = uint32_t(z.size());
    put32(z, 0x02014b50);
    put16(z, 10);
    put16(z, 10);
    put16(z, flags);
    put16(z, 6);
    put16(z, 0);
    put16(z, 0x21);
    put32(z, crc);
    put32(z, uint32_t(imploded.size()));
    put32(z, uint32_t(original.size()));
    put16(z, uint16_t(entryName.size()));
    put16(z, 0);
    put16(z, 0);
    put16(z, 0);
    put16(z, 0);
    put32(z, 0);
    // The entry's local header stands at offset 0.
    put32(z, 0);
    z.insert(z.end(), entryName.begin(), entryName.end());
    // Measured before the end record is added, which is not part of the directory.
    const uint32_t centralSize = uint32_t(z.size()) - central;
    put32(z, 0x06054b50);
    put16(z, 0);
    put16(z, 0);
    put16(z, 1);
    put16(z, 1);
    put32(z, centralSize);
    put32(z, central);
    put16(z, 0);
    return z;
}
