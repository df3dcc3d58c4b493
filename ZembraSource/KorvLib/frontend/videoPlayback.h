// The video player of the fifth game inside the front end: frame sources, the playback loop and
// the sounds that go with a video.
#pragma once
#include "frontend/muxVideo.h"
#include "frontend/smackerVideo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Produces the next frame: updates `pixels` (320 x 200 palette indices, the previous frame kept),
// may replace `palette` (768 bytes) and then sets `paletteChanged`, and sets `showAtTick`, the
// tick (1/60 s from the start of playback) at which the frame is due. False when no frame is left.
using VideoFrameSource =
    std::function<bool(std::vector<uint8_t>& pixels, std::vector<uint8_t>& palette, bool& paletteChanged, uint32_t& showAtTick)>;

// A frame at the video's own size, R, G, B, A bytes (A = 255); Smacker videos only.
struct OwnSizePicture {
    std::vector<uint8_t> rgba;
    int32_t width = 0;
    int32_t height = 0;
};

// What a Smacker frame source keeps from frame to frame.
struct SmackerFrameState {
    SmackerVideo* video = nullptr;
    std::vector<uint8_t> sound;   // scratch: the frames' sound, decoded ahead and thrown away here
    OwnSizePicture* picture = nullptr;
    int32_t frameNumber = 0;
    std::vector<uint8_t> previousPalette = std::vector<uint8_t>(768, 0);
};

// What the MUX frame source keeps from frame to frame.
struct MuxFrameState {
    const MuxVideo* video = nullptr;
    MuxFrameWalk walk;
    uint32_t frameNumber = 0;
};

// Reads a whole file through the file layer; false when it cannot be opened or is too large.
bool readVideoFile(const char* name, std::vector<uint8_t>& bytes);

// The frame sources over a state that the caller keeps for the playback.
VideoFrameSource makeMuxFrameSource(MuxFrameState& state);
VideoFrameSource makeSmackerFrameSource(SmackerFrameState& state);
// The decoder's frame scaled to 320 x 200, nearest pixel at pixel centres.
void scaleSmackerFrame(const uint8_t* frame, int width, int height, uint8_t* target);
// Decodes the whole sound track of a Smacker video ahead, then rewinds it.
std::vector<uint8_t> decodeAllSmackerAudio(SmackerVideo& video);

// Plays frames from `source` paced by the game clock, with `sound` (a WAV file in memory, maybe
// empty) unless a replacement or voice-over is found; true when the player skipped the video.
bool runVideoPlayback(int video, const std::string& path, const std::vector<uint8_t>& sound, const VideoFrameSource& source,
                      OwnSizePicture* picture);
// The player's own sound for video n beside the custom pictures (sequences/AN<n>/sound.*), or empty.
std::vector<uint8_t> findVideoReplacementSound(int video);
// The chosen language's voice-over of video n (cd/ORVANE/AN<n>.ogg), or empty.
std::vector<uint8_t> findVideoVoice(int video);
