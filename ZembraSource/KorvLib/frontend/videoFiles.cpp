// The files of a video: the video file read whole, its voice-over and the player's own sound, and
// 8-bit sound wrapped as a WAVE for the sample player.
#include "frontend/frontend.h"
#include "frontend/videoPlayback.h"

#include "audio/audio.h"
#include "data/data.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A replacement sound larger than this is not a sound of a cut-scene.
constexpr size_t maxReplacementSoundBytes = size_t(256) << 20;

} // namespace

// Clears the output first, so every failure leaves it empty, and checks the size before
// allocating. True means that the file opened and was within the limit; an empty file also
// succeeds, so a caller that needs content must test for it.
bool readVideoFile(const char* name, std::vector<uint8_t>& bytes) {
    bytes.clear();
    DataFile file;
    if (!file.open(name))
        return false;
    const int64_t size = file.getSize();
    if (size > maxDataFileBytes) {
        std::printf("[MAIN] Orvane video file %s is %lld bytes, too large to be one of the game\n",
                    escapeControlCharacters(name).c_str(), static_cast<long long>(size));
        return false;
    }
    bytes.resize(size_t(size > 0 ? size : 0));
    // Cuts the buffer to the bytes actually read, so a short read leaves no tail of zeros.
    bytes.resize(file.read(bytes.data(), bytes.size()));
    return true;
}

std::vector<uint8_t> wrapPcmInWave(const std::vector<uint8_t>& pcm, int rate) {
    std::vector<uint8_t> wave(kWaveHeaderSize + pcm.size());
    writeWaveHeader(wave.data(), uint32_t(rate), 1, 8, uint32_t(pcm.size()));
    // Without samples the copy is skipped, and the result is the header alone.
    if (!pcm.empty())
        std::memcpy(wave.data() + kWaveHeaderSize, pcm.data(), pcm.size());
    return wave;
}

std::vector<uint8_t> findVideoReplacementSound(int video) {
    std::vector<uint8_t> bytes;
    if (!options.customBackgrounds)
        return bytes;
    // The order sets the precedence: with both sound.wav and sound.mp3 present, the wav wins. A
    // file that is unreadable, empty or too large passes the search on to the next extension.
    for (const char* extension : {"wav", "ogg", "mp3", "flac"}) {
        const std::string path =
            std::string(getBackgroundsFolder()) + "sequences/AN" + std::to_string(video) + "/sound." + extension;
        if (!readRegularFileUpTo(path.c_str(), "MAIN", maxReplacementSoundBytes, bytes) || bytes.empty())
            continue;
        if (bytes.size() > maxReplacementSoundBytes) {
            std::printf("[MAIN] Orvane video AN%d: %s is too large for a sound; not played\n", video,
                        escapeControlCharacters(path).c_str());
            continue;
        }
        std::printf("[MAIN] Orvane video AN%d: the sound of %s\n", video, escapeControlCharacters(path).c_str());
        return bytes;
    }
    // The buffer may still hold a rejected file, and the caller takes any content as a sound to
    // play.
    bytes.clear();
    return bytes;
}

std::vector<uint8_t> findVideoVoice(int video) {
    const std::string path = "cd/ORVANE/AN" + std::to_string(video) + ".ogg";
    std::vector<uint8_t> bytes;
    if (readVideoFile(path.c_str(), bytes) && !bytes.empty())
        std::printf("[MAIN] Orvane video AN%d: the language's voice (%s)\n", video, escapeControlCharacters(path).c_str());
    return bytes;
}
