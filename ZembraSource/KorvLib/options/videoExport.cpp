// The fifth game's videos for the sequence export: each frame as a PNG and the sound as
// "sound.wav" in "sequences/AN<n>/", where the player looks for their replacements.
#include "options/exportTools.h"

#include "frontend/frontend.h"
#include "platform/platform.h"

#include <cstdio>

namespace {

constexpr int maxVideos = 100;
constexpr int smackerDefaultRate = 11025;

} // namespace

bool exportOrvaneVideo(int video, const VideoFrameWriter& writer, std::vector<uint8_t>& sound) {
    sound.clear();
    MuxVideo mux;
    if (openMuxVideo(video, mux, true)) {
        MuxFrameWalk walk;
        startMuxFrameWalk(mux, walk);
        for (int frame = 0; nextMuxFrame(mux, walk); ++frame)
            writer(frame, walk.frame.data(), walk.palette.data());
        if (!mux.sound.empty())
            sound = wrapPcmInWave(mux.sound, mux.soundRate);
        return true;
    }
    std::vector<uint8_t> pcm;
    int32_t rate = 0;
    int frame = 0;
    const bool opened = readSmackerVideoFrames(
        video, [&](const uint8_t* indices, const uint8_t* palette) { writer(frame++, indices, palette); }, pcm, rate);
    if (!opened)
        return false;
    if (!pcm.empty())
        sound = wrapPcmInWave(pcm, rate > 0 ? rate : smackerDefaultRate);
    return true;
}

int exportOrvaneVideos(const std::string& folder) {
    int total = 0;
    for (int n = 0; n < maxVideos; ++n) {
        const std::string videoFolder = folder + "sequences/AN" + std::to_string(n) + "/";
        int calls = 0, written = 0;
        const VideoFrameWriter writeVideoFrame = [&](int frame, const uint8_t* indices, const uint8_t* palette) {
            if (calls++ == 0)
                createExportFolder(videoFolder); // a failure shows as frames not written
            char file[16];
            std::snprintf(file, sizeof file, "%03d.png", frame);
            if (writeIndexedPng(videoFolder + file, indices, palette)) {
                ++written;
                countSequenceFrame();
            }
        };
        std::vector<uint8_t> sound;
        if (!exportOrvaneVideo(n, writeVideoFrame, sound))
            continue;
        bool soundWritten = false;
        if (calls > 0 && !sound.empty()) {
            soundWritten = writeExportFile(videoFolder + "sound.wav", sound.data(), sound.size());
            if (!soundWritten)
                std::printf("[MAIN] Sequence export: %ssound.wav could not be written\n",
                            escapeControlCharacters(videoFolder).c_str());
        }
        total += written;
        // "and its sound" only where a sound file was written: a silent video has none.
        std::printf("[MAIN] Background export: video AN%d, %s%s\n", n, countedWords(written, "frame", "frames").c_str(),
                    soundWritten ? " and its sound" : "");
    }
    return total;
}
