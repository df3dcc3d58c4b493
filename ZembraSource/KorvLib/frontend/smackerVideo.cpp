// Smacker videos: the header and its tables, the frames' palette and sound chunks, and finding a
// video of the fifth game by number.
#include "frontend/frontend.h"
#include "frontend/videoPlayback.h"

#include "data/entryReader.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t headerBytes = 104;
// Bounds the picture to 4096 x 4096 bytes, 16 MiB, whatever the header claims.
constexpr int maxFrameSide = 4096;
constexpr uint32_t ringFrameFlag = 1, interlacedFlags = 2 | 4;
constexpr uint32_t trackPacked = 1u << 31, trackPresent = 1u << 30, track16Bit = 1u << 29, trackStereo = 1u << 28;
constexpr uint32_t maxPackedSamples = 1u << 24;
constexpr int soundTracks = 7;

// A 6-bit palette component to 8 bits.
uint8_t expandComponent(uint8_t v) {
    // The top two bits are repeated at the bottom so that the full range is reached: 63 becomes
    // 255, 32 becomes 130 and 0 stays 0.
    v &= 0x3F;
    return uint8_t(v << 2 | v >> 4);
}

} // namespace

SmackerVideo::SmackerVideo() = default;

// Starts from a fresh object, so nothing of an earlier video survives, even when the new file is
// refused. The file's bytes are kept only on success.
bool SmackerVideo::open(std::vector<uint8_t> bytes) {
    *this = SmackerVideo();
    if (bytes.size() < headerBytes || std::memcmp(bytes.data(), "SMK2", 4) != 0)
        return false;
    EntryReader header(bytes.data(), bytes.size());
    const int32_t w = header.s32At(4), h = header.s32At(8), frames = header.s32At(12);
    const int32_t rate = header.s32At(16);
    const uint32_t flags = header.u32At(20);
    const uint32_t treesSize = header.u32At(52);
    const uint32_t track = header.u32At(72);
    // Sides must be multiples of 4 because the picture is decoded in whole 4 x 4 blocks.
    if (w <= 0 || w > maxFrameSide || h <= 0 || h > maxFrameSide || w % 4 != 0 || h % 4 != 0 || frames <= 0 ||
        (flags & interlacedFlags) != 0)
        return false;
    // A ring frame has entries in both tables but is not counted in frameCount, so playback stops
    // before it.
    const uint64_t stored = uint64_t(frames) + ((flags & ringFrameFlag) ? 1 : 0);
    // Four bytes of size and one of type per stored frame: 100 frames and a ring frame end at 104
    // + 505 = 609. The 64-bit sum cannot wrap, and checking it against the file first keeps a
    // false count from sizing the tables below.
    const uint64_t tablesEnd = headerBytes + 5 * stored;
    if (bytes.size() < tablesEnd + treesSize)
        return false;
    width = w;
    height = h;
    frameCount = frames;
    // A positive rate is milliseconds per frame, a negative one hundredths of a millisecond: 100
    // gives 10 frames per second, -5000 gives 20. Converting before negating keeps the lowest
    // int32_t valid.
    framesPerSecond = rate > 0 ? 1000.0 / rate : rate < 0 ? 100000.0 / -double(rate) : 10.0;
    // For any other kind of track audioRate stays 0, which makes decodeFrame step over its chunks.
    if ((track & trackPresent) && !(track & track16Bit) && !(track & trackStereo)) {
        audioRate = int32_t(track & 0xFFFFFF);
        audioPacked = (track & trackPacked) != 0;
    }
    frameSizes.resize(size_t(stored));
    frameTypes.resize(size_t(stored));
    for (size_t i = 0; i < stored; ++i) {
        // The two low bits are not part of the size.
        frameSizes[i] = header.u32At(headerBytes + 4 * i) & ~3u;
        frameTypes[i] = header.u8At(headerBytes + 4 * stored + i);
    }
    // One reader runs through all four trees, which lie back to back, so their order is fixed.
    SmackerBitReader bits(bytes.data() + tablesEnd, treesSize);
    mapTree.read(bits);
    colorTree.read(bits);
    fullTree.read(bits);
    typeTree.read(bits);
    if (bits.passedEnd())
        return false;
    firstFrameOffset = frameOffset = tablesEnd + treesSize;
    currentFrame = 0;
    frame.assign(size_t(w) * size_t(h), 0);
    palette.assign(768, 0);
    data = std::move(bytes);
    return true;
}

// Frame 0 is applied over what is already there, so leftover pixels or colours would show through
// its unchanged blocks and skipped palette entries.
void SmackerVideo::reset() {
    frameOffset = firstFrameOffset;
    currentFrame = 0;
    std::fill(frame.begin(), frame.end(), 0);
    std::fill(palette.begin(), palette.end(), 0);
}

void SmackerVideo::applyPaletteChunk(const uint8_t* chunk, size_t length) {
    // Copy commands read the palette as it was before this chunk, so entries already rewritten
    // here do not leak into later copies.
    uint8_t old[768];
    std::memcpy(old, palette.data(), sizeof old);
    size_t entry = 0, i = 0;
    while (entry < 256 && i < length) {
        const uint8_t command = chunk[i++];
        if (command & 0x80) {
            // 0x82 leaves three entries as they are.
            entry += size_t(command & 0x7F) + 1;
        } else if (command & 0x40) {
            if (i + 1 > length)
                break;
            size_t from = chunk[i++];
            // 0x43 followed by 10 copies old entries 10 to 13 to the current position.
            for (int count = (command & 0x3F) + 1; count > 0 && entry < 256 && from < 256; --count, ++entry, ++from)
                std::memcpy(&palette[entry * 3], &old[from * 3], 3);
        } else {
            if (i + 2 > length)
                break;
            palette[entry * 3] = expandComponent(command);
            palette[entry * 3 + 1] = expandComponent(chunk[i]);
            palette[entry * 3 + 2] = expandComponent(chunk[i + 1]);
            i += 2;
            ++entry;
        }
    }
}

bool SmackerVideo::decodeFrame(std::vector<uint8_t>& sound, bool withPicture) {
    if (currentFrame >= frameCount || size_t(currentFrame) >= frameSizes.size())
        return false;
    const uint64_t size = frameSizes[size_t(currentFrame)];
    const uint8_t type = frameTypes[size_t(currentFrame)];
    // Compared by subtraction, after the offset is known to be inside the file, so that the sum
    // cannot wrap.
    if (frameOffset > data.size() || size > data.size() - frameOffset)
        return false;
    const uint8_t* bytes = data.data() + frameOffset;
    uint64_t position = 0;
    if (type & 1) {
        // The first byte gives the chunk's length in units of four bytes, itself included: 5 means
        // 20 bytes, 19 of them commands.
        const uint64_t chunkLength = size > 0 ? uint64_t(bytes[0]) * 4 : 0;
        if (chunkLength == 0 || chunkLength > size)
            return false;
        applyPaletteChunk(bytes + 1, size_t(chunkLength - 1));
        position = chunkLength;
    }
    for (int track = 0; track < soundTracks; ++track) {
        // Bit 0 of the type is the palette, bits 1 to 7 are tracks 0 to 6.
        if (!(type & (2 << track)))
            continue;
        // position never exceeds size, so the subtraction cannot wrap.
        if (size - position < 4)
            return false;
        const uint64_t chunkLength = EntryReader(bytes + position, 4).u32();
        if (chunkLength < 4 || chunkLength > size - position)
            return false;
        // The result is ignored on purpose of playback: a refused sound chunk does not stop the
        // picture.
        if (track == 0 && audioRate > 0)
            decodeAudio(bytes + position + 4, size_t(chunkLength - 4), sound);
        position += chunkLength;
    }
    // Whatever follows the palette and sound chunks is the picture.
    if (withPicture)
        decodeVideo(bytes + position, size_t(size - position));
    // Reached only when the whole frame was accepted; after a failure the position stays on the
    // same frame.
    frameOffset += size;
    ++currentFrame;
    return true;
}

// Packed sound names its own length, up to 16 MiB a chunk: bounded by what one frame of this video
// can hold and by the length of the whole video, so that a small file cannot ask for gigabytes.
uint64_t SmackerVideo::maxPackedChunkSamples() const {
    // At 22050 Hz and 10 frames per second, four frames' worth is 8820 samples, so the floor of
    // 65536 applies.
    const double perFrame = framesPerSecond > 0 ? audioRate / framesPerSecond : 0;
    return std::max<uint64_t>(uint64_t(4 * perFrame), 65536);
}

uint64_t SmackerVideo::maxTrackSamples() const {
    // The video's length plus one second of slack: 100 frames at 10 per second and 22050 Hz allow
    // 242550 samples.
    const double seconds = framesPerSecond > 0 ? frameCount / framesPerSecond : 0;
    return uint64_t(seconds * audioRate) + uint64_t(audioRate);
}

bool SmackerVideo::decodeAudio(const uint8_t* bytes, size_t length, std::vector<uint8_t>& out) {
    if (!audioPacked) {
        out.insert(out.end(), bytes, bytes + length);
        return true;
    }
    if (length < 4)
        return false;
    const uint32_t samples = EntryReader(bytes, 4).u32();
    SmackerBitReader bits(bytes + 4, length - 4);
    // A clear first bit means that the chunk holds no sound, which is not an error.
    if (length == 4 || !bits.readBit())
        return true;
    const bool stereo = bits.readBit(), sixteenBit = bits.readBit();
    if (stereo || sixteenBit || samples < 1 || samples > maxPackedSamples)
        return false;
    // out.size() counts as sound already decoded from this video, so a caller must not gather
    // several videos in one buffer.
    if (samples > maxPackedChunkSamples() || out.size() + samples > maxTrackSamples()) {
        if (!soundCapLogged)
            std::printf("[MAIN] Smacker video: a sound chunk of %u samples is more than the video can hold; dropped\n",
                        samples);
        soundCapLogged = true;
        return false;
    }
    // The tree comes first, then the first sample as it is, then differences that wrap at 256: 250
    // plus 10 gives 4.
    soundTree.read(bits);
    uint8_t sample = uint8_t(bits.readBits(8));
    out.push_back(sample);
    for (uint32_t i = 1; i < samples; ++i) {
        sample = uint8_t(sample + soundTree.decode(bits));
        out.push_back(sample);
    }
    // Samples decoded before the bits ran out stay in the buffer even when this returns false.
    return !bits.passedEnd();
}

bool openSmackerVideo(int video, SmackerVideo& smacker, std::string& path, bool quiet) {
    for (const char* folder : {"ANIM2D/", "../ANIM2D/"}) {
        path = std::string(folder) + "AN" + std::to_string(video) + ".SMK";
        std::vector<uint8_t> bytes;
        if (!readVideoFile(path.c_str(), bytes))
            continue;
        // A file that is found but refused ends the search, and is reported even when quiet is
        // set.
        if (!smacker.open(std::move(bytes))) {
            std::printf("[MAIN] Orvane video %s: not a Smacker video this game knows\n", escapeControlCharacters(path).c_str());
            return false;
        }
        return true;
    }
    if (!quiet)
        std::printf("[MAIN] Orvane video AN%d not found (cd/ORVANE/AN%d.MUX, ANIM2D/AN%d.SMK)\n", video, video, video);
    return false;
}
