// Smacker videos over any bytes: the header, tables and trees, then every frame with its palette,
// sound and picture, stay inside the file, the frame and a bounded sound track.
#include "frontend/frontend.h"
#include "frontend/smackerVideo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SmackerVideo video;
    if (!video.open(std::vector<uint8_t>(data, data + size)))
        return 0;
    std::vector<uint8_t> sound;
    // The sound first, as the player gathers it, then the pictures.
    while (video.decodeFrame(sound, false)) {
    }
    video.reset();
    for (int frame = 0; frame < 64 && video.decodeFrame(sound, true); ++frame)
        sound.clear();
    return 0;
}
