// The fifth game's cut-scenes: video n is cd/ORVANE/AN<n>.MUX or, when there is none, the Smacker
// file ANIM2D/AN<n>.SMK.
#include "frontend/frontend.h"
#include "frontend/videoPlayback.h"
#include "platform/platform.h"

#include <cstdio>

// Tries the MUX file first and falls back to Smacker only when that cannot be opened; false means
// neither could. Both paths prepare the whole sound as a WAVE in memory, wrap their decoder state
// in a frame source and hand the two to the same playback routine.
bool playOrvaneVideo(int video) {
    MuxVideo mux;
    if (openMuxVideo(video, mux, true)) {
        std::printf("[MAIN] Orvane video %s: %s, %.1f s\n", escapeControlCharacters(mux.path).c_str(),
                    countedWords(static_cast<long long>(mux.frameEnds.size()), "frame", "frames").c_str(),
                    double(mux.sound.size()) / mux.soundRate);
        // The state points at the local video, so both must stay alive until playback returns.
        MuxFrameState state;
        state.video = &mux;
        startMuxFrameWalk(mux, state.walk);
        const std::vector<uint8_t> sound = mux.sound.empty() ? std::vector<uint8_t>() : wrapPcmInWave(mux.sound, mux.soundRate);
        runVideoPlayback(video, mux.path, sound, makeMuxFrameSource(state), nullptr);
        return true;
    }
    SmackerVideo smacker;
    std::string path;
    if (!openSmackerVideo(video, smacker, path, false))
        return false;
    const std::vector<uint8_t> pcm = decodeAllSmackerAudio(smacker);
    std::printf("[MAIN] Orvane video %s: %s, %.1f s\n", escapeControlCharacters(path).c_str(),
                countedWords(smacker.frameCount, "frame", "frames").c_str(), smacker.frameCount / smacker.framesPerSecond);
    // Smacker frames are drawn into an RGBA picture of the video's own size, four bytes a pixel
    // and zeroed at first; the MUX path passes no such picture.
    OwnSizePicture picture;
    picture.width = smacker.width;
    picture.height = smacker.height;
    picture.rgba.assign(size_t(smacker.width) * size_t(smacker.height) * 4, 0);
    SmackerFrameState state;
    state.video = &smacker;
    state.picture = &picture;
    const std::vector<uint8_t> sound = pcm.empty() ? std::vector<uint8_t>() : wrapPcmInWave(pcm, smacker.audioRate);
    runVideoPlayback(video, path, sound, makeSmackerFrameSource(state), &picture);
    return true;
}
