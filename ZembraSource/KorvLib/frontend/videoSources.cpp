// The frame sources of the two video formats: each call yields the next frame, its palette and
// the tick at which it is due.
#include "frontend/frontend.h"
#include "frontend/videoPlayback.h"

#include "render/render.h"

#include <cstring>

// Adapts the MUX and Smacker decoders to the one frame-source signature that the playback loop
// calls. Each source is a lambda holding a reference to the caller's state, so that state must
// outlive it. A call decodes one frame, fills the 320 x 200 indices and the palette, derives the
// due tick and advances the frame number. MUX frames are timed by the sound that precedes them,
// Smacker frames by the frame rate.
VideoFrameSource makeMuxFrameSource(MuxFrameState& state) {
    return [&state](std::vector<uint8_t>& pixels, std::vector<uint8_t>& palette, bool& paletteChanged, uint32_t& showAtTick) {
        const MuxVideo& video = *state.video;
        MuxFrameWalk& walk = state.walk;
        // The walk lives on between calls, so a flag left from an earlier frame would report a
        // palette change again.
        walk.paletteChanged = false;
        if (!nextMuxFrame(video, walk))
            return false;
        std::memcpy(pixels.data(), walk.frame.data(), screenBytes);
        if (walk.paletteChanged) {
            std::memcpy(palette.data(), walk.palette.data(), 768);
            paletteChanged = true;
        }
        // A frame is due once the sound of the frames before it has played.
        const uint32_t k = state.frameNumber;
        // Frame k waits for the sound up to the end of frame k - 1: 22222 samples at a rate of
        // 11111 make it due at tick 120. Frame 0, and a frame beyond the table, are due at tick 0.
        const uint64_t soundBefore = k == 0 || k > video.frameEnds.size() ? 0 : video.frameEnds[k - 1];
        const uint64_t rate = video.soundRate > 0 ? uint64_t(video.soundRate) : 11111;
        showAtTick = uint32_t(soundBefore * 60 / rate);
        ++state.frameNumber;
        return true;
    };
}

void scaleSmackerFrame(const uint8_t* frame, int width, int height, uint8_t* target) {
    int columns[screenWidth];
    // Doubling the terms puts the half-pixel offset into whole numbers. For a width of 640, column
    // 0 reads source column 1 and column 319 reads 639. The columns are the same for every row, so
    // they are worked out once.
    for (int x = 0; x < screenWidth; ++x)
        columns[x] = int((2 * int64_t(x) + 1) * width / 640);
    for (int y = 0; y < screenHeight; ++y) {
        const uint8_t* row = frame + size_t((2 * int64_t(y) + 1) * height / 400) * size_t(width);
        uint8_t* out = target + y * screenWidth;
        for (int x = 0; x < screenWidth; ++x)
            out[x] = row[columns[x]];
    }
}

VideoFrameSource makeSmackerFrameSource(SmackerFrameState& state) {
    return [&state](std::vector<uint8_t>& pixels, std::vector<uint8_t>& palette, bool& paletteChanged, uint32_t& showAtTick) {
        SmackerVideo& video = *state.video;
        // The track was decoded ahead, so this sound is scratch; clearing it keeps it from growing
        // with each frame.
        state.sound.clear();
        if (!video.decodeFrame(state.sound, true))
            return false;
        scaleSmackerFrame(video.frame.data(), video.width, video.height, pixels.data());
        std::memcpy(palette.data(), video.palette.data(), 768);
        OwnSizePicture& picture = *state.picture;
        const size_t count = size_t(video.width) * size_t(video.height);
        picture.width = video.width;
        picture.height = video.height;
        picture.rgba.resize(count * 4);
        for (size_t p = 0; p < count; ++p) {
            const uint8_t* colour = &video.palette[size_t(video.frame[p]) * 3];
            uint8_t* out = &picture.rgba[p * 4];
            out[0] = colour[0], out[1] = colour[1], out[2] = colour[2], out[3] = 255;
        }
        // The first frame reports its palette even if it equals the zeros that previousPalette
        // starts with. Later ones report only a real difference.
        if (state.frameNumber == 0 || std::memcmp(state.previousPalette.data(), video.palette.data(), 768) != 0) {
            std::memcpy(state.previousPalette.data(), video.palette.data(), 768);
            paletteChanged = true;
        }
        // At 15 frames per second, frame 30 is due at tick 120. Working from the frame number
        // keeps rounding from adding up.
        showAtTick = uint32_t(state.frameNumber * 60.0 / video.framesPerSecond);
        ++state.frameNumber;
        return true;
    };
}

std::vector<uint8_t> decodeAllSmackerAudio(SmackerVideo& video) {
    std::vector<uint8_t> pcm;
    while (video.decodeFrame(pcm, false)) {
    }
    // Decoding ran to the end of the video; without the rewind a frame source would find no frames
    // left.
    video.reset();
    return pcm;
}
