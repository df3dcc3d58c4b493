// A Smacker video's frames and sound for the export tools, which write what the player would show.
#include "frontend/frontend.h"
#include "frontend/videoPlayback.h"

#include "render/render.h"

bool readSmackerVideoFrames(int video, const SmackerFrameVisitor& visit, std::vector<uint8_t>& pcm, int32_t& audioRate) {
    pcm.clear();
    audioRate = 0;
    SmackerVideo smacker;
    std::string path;
    if (!openSmackerVideo(video, smacker, path, true))
        return false;
    std::vector<uint8_t> frame(screenBytes);
    while (smacker.decodeFrame(pcm, true)) {
        scaleSmackerFrame(smacker.frame.data(), smacker.width, smacker.height, frame.data());
        if (visit)
            visit(frame.data(), smacker.palette.data());
    }
    audioRate = smacker.audioRate;
    return true;
}
