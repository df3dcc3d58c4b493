// Reads the VOC blocks in one pass and writes one PCM WAVE of their samples. The first sound block
// fixes the format; later ones only add samples.
#include "audio/vocToWav.h"
#include "audio/audio.h"

#include "data/data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The visible text is 19 characters and 0x1A makes 20; the array also holds a terminating NUL, so
// compare 20 bytes, not sizeof.
constexpr char kSignature[] = "Creative Voice File\x1A"; // 20 bytes
constexpr size_t kHeaderSize = 26;

} // namespace

// Fills bytes 0 to 43 of `out`, which the caller must have allocated. For 8-bit mono at 10989 Hz,
// blockAlign is 1 and the byte rate 10989.
void writeWaveHeader(uint8_t* out, uint32_t rate, uint32_t channels, uint32_t bits, uint32_t dataBytes) {
    const uint32_t blockAlign = (bits / 8) * channels;
    std::memcpy(out, "RIFF", 4);
    // The RIFF size leaves out its own tag and size field, hence the 8 subtracted.
    putU32(out + 4, dataBytes + uint32_t(kWaveHeaderSize) - 8);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    putU32(out + 16, 16);
    putU16(out + 20, 1);
    putU16(out + 22, channels);
    putU32(out + 24, rate);
    putU32(out + 28, blockAlign * rate);
    putU16(out + 32, blockAlign);
    putU16(out + 34, bits);
    std::memcpy(out + 36, "data", 4);
    putU32(out + 40, dataBytes);
}

bool hasCreativeSignature(const uint8_t* data, size_t size) {
    return data && size >= 20 && std::memcmp(data, kSignature, 20) == 0;
}

// On failure `*wav` stays null and `*wavSize` 0, provided both pointers were given.
bool convertVocToWav(const uint8_t* voc, size_t size, uint8_t** wav, size_t* wavSize) {
    if (!wav || !wavSize)
        return false;
    *wav = nullptr;
    *wavSize = 0;
    if (!voc || size < kHeaderSize || !hasCreativeSignature(voc, size))
        return false;
    EntryReader in(voc, size);
    // An offset equal to `size` passes: the loop then never runs and the conversion fails for want
    // of samples.
    const size_t dataOffset = in.u16At(20);
    if (dataOffset < kHeaderSize || dataOffset > size)
        return false;

    std::vector<uint8_t> samples;
    try {
        // Samples are always a part of the input, so this one reservation is enough and the
        // inserts below never reallocate.
        samples.reserve(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    bool formatFixed = false;
    uint32_t rate = 0, bits = 0, channels = 0;

    size_t offset = dataOffset;
    while (offset < size) {
        const uint8_t type = voc[offset];
        if (type == 0 || size - offset < 4)
            break;
        const size_t length = in.u24At(offset + 1);
        // Subtracting from `size` cannot wrap, as at least 4 bytes remain here. A truncated block
        // is dropped whole, but samples gathered before it are kept.
        if (length > size - offset - 4) {
            std::printf("[VO] VOC block type %d truncated at offset %zu\n", type, offset);
            break;
        }
        const uint8_t* body = voc + offset + 4;
        switch (type) {
        case 1:
            // This break leaves only the switch, so the block is skipped and the walk goes on.
            if (length < 2)
                break;
            if (body[1] != 0) {
                std::printf("[VO] VOC unsupported codec %d in type 1 block\n", body[1]);
                break;
            }
            if (!formatFixed) {
                // The divisor runs from 1 to 256, never zero; a byte of 165 gives 1000000 / 91 =
                // 10989 Hz.
                rate = 1000000u / (256u - body[0]);
                bits = 8;
                channels = 1;
                formatFixed = true;
            }
            samples.insert(samples.end(), body + 2, body + length);
            break;
        case 2: samples.insert(samples.end(), body, body + length); break;
        case 9: {
            if (length < 12)
                break;
            const uint32_t codec = in.u16At(offset + 4 + 6);
            if (codec != 0) {
                std::printf("[VO] VOC unsupported codec %d in type 9 block\n", int(codec));
                break;
            }
            if (!formatFixed) {
                rate = in.u32At(offset + 4);
                bits = body[4];
                channels = body[5];
                formatFixed = true;
            }
            samples.insert(samples.end(), body + 12, body + length);
            break;
        }
        default: break;
        }
        offset += 4 + length;
    }

    if (!formatFixed || samples.empty()) {
        std::printf("[VO] VOC file contained no playable audio data\n");
        return false;
    }
    const size_t total = kWaveHeaderSize + samples.size();
    if (total > 0xFFFFFFFFu)
        return false; // cannot be sized in a WAVE header (input is bounded by 4 GiB anyway)
    // On success the caller owns this buffer and must release it with free, not delete.
    uint8_t* out = static_cast<uint8_t*>(std::malloc(total));
    if (!out)
        return false;
    writeWaveHeader(out, rate, channels, bits, uint32_t(samples.size()));
    std::memcpy(out + kWaveHeaderSize, samples.data(), samples.size());
    *wav = out;
    *wavSize = total;
    return true;
}
