// The pictures of MUX videos: run-coded records, raw or packed, applied over the frame before.
#include "frontend/frontend.h"
#include "frontend/videoPlayback.h"

#include "data/entryReader.h"
#include "render/render.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t recordHeadBytes = 13;
// Control and value bytes of a picture record: far more than any real record holds (a whole frame
// coded one pixel a run is about 72 000), and a bound on what a packed record may unpack to.
constexpr uint64_t maxRecordBodyBytes = 256000;

// The count nibble of unpackMux and of the nibble runs: a pending low nibble, else the high nibble
// of the next byte, whose low nibble becomes pending.
struct NibblePair {
    int pending = -1;
    template <class NextByte> int take(NextByte next) {
        if (pending >= 0) {
            const int nibble = pending;
            pending = -1;
            return nibble;
        }
        const int byte = next();
        pending = byte & 0x0F;
        return byte >> 4;
    }
};

// The control area of a picture record: 32-bit code words read most significant bit first and
// single control bytes, interleaved at one read position; what lies past the area reads as 0.
class MuxControlReader {
public:
    MuxControlReader(const uint8_t* control, uint64_t size) : control(control), size(size) {}
    int bit() {
        if (bitsLeft == 0) {
            bits = position + 4 <= size ? EntryReader(control + position, 4).u32() : 0;
            position += 4;
            bitsLeft = 32;
        }
        const int value = int(bits >> 31);
        bits <<= 1;
        --bitsLeft;
        return value;
    }
    int byte() {
        if (position + 1 > size)
            return 0;
        return control[position++];
    }

private:
    const uint8_t* control;
    uint64_t size;
    uint64_t position = 0;
    uint32_t bits = 0;
    int bitsLeft = 0;
};

void decodeMuxRuns(int kind, uint32_t start, const uint8_t* body, uint32_t controlSize, uint32_t valueCount,
                   uint8_t* frame) {
    const bool hasSkipCode = kind == 2 || kind == 6;
    MuxControlReader control(body, controlSize);
    NibblePair nibbles;
    const uint8_t* values = body + controlSize;
    uint64_t output = start;
    for (uint32_t j = 0; j < valueCount && output < uint64_t(screenBytes);) {
        uint64_t run = 1;
        if (control.bit()) {
            if (!control.bit()) {
                const int h = nibbles.take([&] { return control.byte(); });
                run = h ? uint64_t(h) + 4 : uint64_t(control.byte()) + 20;
            } else if (!control.bit()) {
                run = 2;
            } else if (!control.bit()) {
                run = 3;
            } else {
                run = 4;
                if (hasSkipCode && control.bit()) {
                    output += uint64_t(control.byte());
                    continue;
                }
            }
        }
        const uint64_t end = std::min<uint64_t>(output + run, screenBytes);
        std::fill(frame + output, frame + end, values[j]);
        output = end;
        ++j;
    }
}

} // namespace

std::vector<uint8_t> unpackMux(const uint8_t* source, size_t length, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size + 17);
    size_t i = 0;
    NibblePair nibbles;
    auto nextByte = [&]() -> int { return i < length ? source[i++] : 0; };
    while (i + 4 <= length && out.size() < size) {
        const uint32_t word = EntryReader(source + i, 4).u32();
        i += 4;
        for (int bit = 31; bit > 0 && (word & ((1u << bit) - 1)) != 0; --bit) {
            if (out.size() >= size)
                break;
            if (word >> bit & 1) {
                const int count = nibbles.take(nextByte) + 1;
                for (int k = 0; k < count && i < length; ++k)
                    out.push_back(source[i++]);
            } else {
                const size_t distance = size_t(nextByte());
                const int count = nibbles.take(nextByte) + 2;
                for (int k = 0; k < count; ++k)
                    out.push_back(distance == 0 || distance > out.size() ? 0 : out[out.size() - distance]);
            }
        }
    }
    out.resize(size, 0);
    return out;
}

void loadMuxFrame(const uint8_t* record, size_t length, std::vector<uint8_t>& frame) {
    if (!record || length <= 12 || frame.size() < size_t(screenBytes))
        return;
    EntryReader head(record, length);
    const int kind = head.u8At(0);
    if (kind != 0 && kind != 2 && kind != 4 && kind != 6) {
        std::printf("[MAIN] Orvane video: picture of kind %d not known\n", kind);
        return;
    }
    const uint32_t start = head.u32At(1);
    const uint32_t controlSize = head.u32At(5);
    const uint32_t valueCount = head.u32At(9);
    const uint64_t bodyBytes = uint64_t(controlSize) + valueCount;
    if (bodyBytes > maxRecordBodyBytes)
        return;
    const uint8_t* body = record + recordHeadBytes;
    std::vector<uint8_t> unpacked;
    if (kind == 4 || kind == 6) {
        unpacked = unpackMux(body, length > recordHeadBytes ? length - recordHeadBytes : 0, size_t(bodyBytes));
        body = unpacked.data();
    } else if (length < recordHeadBytes + bodyBytes) {
        return;
    }
    if (start >= uint32_t(screenBytes))
        return;
    decodeMuxRuns(kind, start, body, controlSize, valueCount, frame.data());
}
