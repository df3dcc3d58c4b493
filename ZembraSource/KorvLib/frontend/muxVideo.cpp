// MUX videos: the header, the chunks that interleave sound, palettes and pictures, the sound
// gathered at opening and the walk that yields the frames.
#include "frontend/frontend.h"
#include "frontend/videoPlayback.h"

#include "data/data.h"
#include "data/entryReader.h"
#include "render/render.h"
#include "platform/platform.h"

#include <cstdio>
#include <string>

namespace {

// Two passes over a MUX file share takeMuxChunk, which steps from chunk to chunk and stops at an
// end chunk or at data that does not fit. openMuxVideo reads the file whole, checks its header and
// makes the first pass, noting at each frame end how much sound came before it. nextMuxFrame makes
// the second pass one frame per call, from the state that startMuxFrameWalk sets up, so that has
// to run first. The walk keeps only an offset into the file's bytes, so the same MuxVideo must be
// passed each time.
constexpr uint32_t muxMagic = 0xAA07;
constexpr size_t muxHeaderBytes = 32;
constexpr size_t chunkHeadBytes = 6;

enum MuxChunk : uint8_t {
    chunkEnd = 4,
    chunkFrameEnd = 5,
    chunkSound = 6,
    chunkSoundAlso = 7,
    chunkPicture = 100,
    chunkPalette = 101,
    chunkPictureAlso = 111,
    chunkPaletteAlso = 112,
};

struct MuxChunkView {
    uint8_t kind = 0;
    const uint8_t* payload = nullptr;
    size_t length = 0;
};

// The chunk at `offset`, moving it past the chunk; false at an end chunk, when no chunk head fits
// or when the payload would reach past the end of the file.
bool takeMuxChunk(const std::vector<uint8_t>& data, uint64_t& offset, MuxChunkView& chunk) {
    // Testing the offset first keeps the unsigned subtraction from wrapping.
    if (offset > data.size() || data.size() - offset < chunkHeadBytes)
        return false;
    EntryReader reader(data.data(), data.size());
    chunk.kind = reader.u8At(size_t(offset));
    // The length leaves out the 6-byte head: a chunk at 100 with length 50 has its payload at 106
    // and the next chunk at 156.
    const uint64_t length = reader.u32At(size_t(offset) + 2);
    // The offset moves only on success, so after a failure another call stops at the same place.
    if (chunk.kind == chunkEnd || length > data.size() - offset - chunkHeadBytes)
        return false;
    chunk.payload = data.data() + offset + chunkHeadBytes;
    chunk.length = size_t(length);
    offset += chunkHeadBytes + length;
    return true;
}

bool isSoundChunk(uint8_t kind) { return kind == chunkSound || kind == chunkSoundAlso; }
bool isPictureChunk(uint8_t kind) { return kind == chunkPicture || kind == chunkPictureAlso; }
bool isPaletteChunk(uint8_t kind) { return kind == chunkPalette || kind == chunkPaletteAlso; }

} // namespace

bool openMuxVideo(int video, MuxVideo& mux, bool quiet) {
    mux = MuxVideo{};
    mux.path = "cd/ORVANE/AN" + std::to_string(video) + ".MUX";
    if (!readVideoFile(mux.path.c_str(), mux.data)) {
        if (!quiet)
            std::printf("[MAIN] Orvane video %s not found\n", escapeControlCharacters(mux.path).c_str());
        return false;
    }
    EntryReader header(mux.data.data(), mux.data.size());
    if (mux.data.size() < muxHeaderBytes || header.u32At(0) != muxMagic) {
        std::printf("[MAIN] Orvane video %s: not a MUX video\n", escapeControlCharacters(mux.path).c_str());
        return false;
    }
    mux.firstChunk = header.u16At(4);
    const uint16_t rate = header.u16At(14);
    mux.soundRate = rate ? rate : 11111;
    if (header.u16At(28) != screenWidth || header.u16At(30) != screenHeight || mux.firstChunk >= mux.data.size())
        return false;
    MuxChunkView chunk;
    for (uint64_t offset = mux.firstChunk; takeMuxChunk(mux.data, offset, chunk);) {
        // frameEnds holds running totals: sound chunks of 500 and 300 bytes before the first frame
        // end give 800.
        if (isSoundChunk(chunk.kind))
            mux.sound.insert(mux.sound.end(), chunk.payload, chunk.payload + chunk.length);
        else if (chunk.kind == chunkFrameEnd)
            mux.frameEnds.push_back(mux.sound.size());
    }
    return true;
}

void startMuxFrameWalk(const MuxVideo& mux, MuxFrameWalk& walk) {
    walk.offset = mux.firstChunk;
    walk.frame.assign(screenBytes, 0);
    walk.palette.assign(768, 0);
    walk.paletteChanged = false;
}

bool nextMuxFrame(const MuxVideo& mux, MuxFrameWalk& walk) {
    MuxChunkView chunk;
    while (takeMuxChunk(mux.data, walk.offset, chunk)) {
        // Pictures and palettes after the last frame end are applied to the walk but not yielded
        // as a frame.
        if (chunk.kind == chunkFrameEnd)
            return true;
        // A palette shorter than 768 bytes is ignored and the previous one stays; bytes beyond 768
        // are not used.
        if (isPaletteChunk(chunk.kind) && chunk.length >= walk.palette.size()) {
            walk.palette.assign(chunk.payload, chunk.payload + walk.palette.size());
            // Nothing here clears the flag between frames, so the caller does so once it has used
            // the palette.
            walk.paletteChanged = true;
        } else if (isPictureChunk(chunk.kind)) {
            loadMuxFrame(chunk.payload, chunk.length, walk.frame);
        }
    }
    return false;
}
