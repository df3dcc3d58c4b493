// A MUX video of the fifth game (its own format): the whole file, the sound gathered at opening
// and, for each frame, how much sound plays before it. Filled by openMuxVideo (frontend.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MuxVideo {
    std::string path;                // "cd/ORVANE/AN<n>.MUX"
    std::vector<uint8_t> data;       // the whole file
    uint64_t firstChunk = 0;         // file offset of the first chunk
    int32_t soundRate = 11111;       // Hz; 11 111 unless the header gives a rate
    std::vector<uint8_t> sound;      // the payloads of all sound chunks, 8-bit unsigned mono
    std::vector<uint64_t> frameEnds; // for each frame end, the sound bytes gathered before it
};

// The walk over a MUX video's chunks that yields its frames one by one: the frame and the palette
// are kept from frame to frame (64 000 and 768 bytes, zero at the start).
struct MuxFrameWalk {
    uint64_t offset = 0;           // the next chunk
    std::vector<uint8_t> frame;    // 320 x 200 palette indices
    std::vector<uint8_t> palette;  // 256 R, G, B triples
    bool paletteChanged = false;   // a palette chunk came since the flag was last cleared
};
