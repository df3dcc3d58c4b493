// A Smacker video (version 2, "SMK2") decoder for what the fifth game's files use: 8-bit frames of
// 4 x 4 blocks coded with Huffman trees, palette updates and one 8-bit mono sound track, raw or
// packed. It decodes from the whole file held in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Bits taken least significant bit of each byte first; a bit at or past the end reads as 0 while
// the position still advances.
struct SmackerBitReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint64_t position = 0; // in bits

    SmackerBitReader(const uint8_t* bytes, size_t length) : data(bytes), size(length) {}
    int readBit() {
        const uint64_t byte = position >> 3;
        const int bit = byte < size ? (data[byte] >> (position & 7)) & 1 : 0;
        ++position;
        return bit;
    }
    // n bits (n <= 32), the first read in bit 0 of the result.
    uint32_t readBits(int n) {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i)
            value |= uint32_t(readBit()) << i;
        return value;
    }
    bool passedEnd() const { return position > uint64_t(size) * 8; }
};

// A Huffman tree of 8-bit values; node 0 is the root, a node with child0 = -1 is a leaf.
struct SmallTree {
    struct Node {
        int32_t child0 = -1;
        int32_t child1 = -1;
        int32_t value = 0;
    };
    std::vector<Node> nodes; // empty: an empty tree, which gives 0

    void read(SmackerBitReader& bits);
    int decode(SmackerBitReader& bits) const;
};

// A Huffman tree of 16-bit values whose escape leaves give back recently decoded values.
struct BigTree {
    struct Node {
        int32_t child0 = -1;
        int32_t child1 = -1;
        int32_t value = 0;
        int32_t escapeIndex = -1;
    };
    std::vector<Node> nodes;
    int32_t last[3] = {0, 0, 0};

    void read(SmackerBitReader& bits);
    int decode(SmackerBitReader& bits);
    void resetLast() { last[0] = last[1] = last[2] = 0; }
};

class SmackerVideo {
public:
    SmackerVideo();
    // Takes a whole file; true when its header, tables and trees are accepted.
    bool open(std::vector<uint8_t> bytes);
    // Decodes the next frame, appending track 0's sound to `sound` and, when asked, the picture to
    // `frame`; false when no frame is left or its data is damaged.
    bool decodeFrame(std::vector<uint8_t>& sound, bool withPicture);
    // Applies the picture part of one frame to `frame`.
    void decodeVideo(const uint8_t* bytes, size_t length);
    // Appends one sound chunk's samples; false when its bits did not suffice or it was refused.
    bool decodeAudio(const uint8_t* bytes, size_t length, std::vector<uint8_t>& out);
    // Back to frame 0, frame and palette cleared.
    void reset();

    std::vector<uint8_t> data;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameCount = 0;
    double framesPerSecond = 10.0;
    int32_t audioRate = 0; // track 0's rate; 0 when it is missing or not 8-bit mono
    bool audioPacked = false;
    std::vector<uint32_t> frameSizes;
    std::vector<uint8_t> frameTypes;
    uint64_t firstFrameOffset = 0;
    uint64_t frameOffset = 0;
    int32_t currentFrame = 0;
    BigTree mapTree, colorTree, fullTree, typeTree;
    std::vector<uint8_t> frame;   // width x height palette indices, kept from frame to frame
    std::vector<uint8_t> palette; // 256 R, G, B triples

private:
    void applyPaletteChunk(const uint8_t* chunk, size_t length);
    uint64_t maxPackedChunkSamples() const;
    uint64_t maxTrackSamples() const;
    SmallTree soundTree; // the packed sound's tree, its room reused from chunk to chunk
    bool soundCapLogged = false;
};
