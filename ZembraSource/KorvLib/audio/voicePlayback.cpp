// The voice slot: one voice-over at a time, from a file, from bytes or from a CD track.
#include "audio/voicePlayback.h"

#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/bookPageVoices.h"
#include "audio/gameCdDrive.h"
#include "audio/narratorVoices.h"
#include "audio/vocToWav.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The engine plays straight out of the source objects below, so a source has to stay alive for as
// long as this handle is sounding.
mixer::Handle voiceHandle = 0;
std::unique_ptr<mixer::WavStream> voiceSource;
std::unique_ptr<CdTrackSource> cdTrackVoiceSource;

namespace fs = std::filesystem;

namespace {

bool voiceEngineRunning() { return audioEngine != nullptr && audioEngine->isRunning(); }

bool endsWithVoc(const std::string& path) { return path.size() >= 4 && equalsNoCase(path.substr(path.size() - 4), ".voc"); }

// One file of the voice search: a VOC read whole and decoded, anything else streamed.
bool playVoiceAt(const fs::path& path, const std::string& name) {
    // The error_code overload keeps a failed file query from throwing; such a path then counts as
    // absent and the search goes on.
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error))
        return false;
    if (endsWithVoc(path.string())) {
        ByteBuffer bytes;
        return readWholeVoiceFile(path, bytes) && playVocData(bytes.data(), bytes.size(), name.c_str());
    }
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    return file != nullptr && playVoiceStream(file, name.c_str());
}

} // namespace

// The handle is stopped before its sources are destroyed, because the mixer reads from them while
// it plays.
void stopVoice() {
    if (audioEngine == nullptr)
        return;
    if (voiceHandle != 0)
        audioEngine->stop(voiceHandle);
    voiceHandle = 0;
    voiceSource.reset(); // stops its voices, closes its file, frees the bytes it owns
    cdTrackVoiceSource.reset();
}

// The file is loaded into a local source first, so an unreadable one leaves voiceSource and
// voiceHandle as they were.
bool playVoiceStream(std::FILE* file, const char* label) {
    auto source = std::make_unique<mixer::WavStream>();
    if (!source->loadFile(file)) // closes the file either way
        return false;
    // Moving the pointer keeps the object at its address, and playback has to start from the
    // member, which outlives this call.
    voiceSource = std::move(source);
    voiceHandle = playOnSoundBus(*voiceSource);
    std::printf("[VO] Playing VO: %s\n", label);
    return true;
}

// With takeOwnership the caller gives up the buffer whatever the result: a failed load frees it
// here, a successful one leaves it to the source. Without it the bytes stay the caller's and must
// outlive voiceSource.
bool playVoiceData(uint8_t* wave, size_t size, bool takeOwnership, const char* label) {
    auto source = std::make_unique<mixer::WavStream>();
    if (!source->loadMem(wave, size, takeOwnership)) {
        if (takeOwnership)
            std::free(wave);
        std::printf("[VO] Failed to play the voice %s\n", label);
        return false;
    }
    voiceSource = std::move(source);
    voiceHandle = playOnSoundBus(*voiceSource);
    return true;
}

// The VOC bytes are needed only during the call, since the conversion makes a separate buffer.
// That is why playVoiceAt can pass a local one.
bool playVocData(const uint8_t* voc, size_t size, const char* label) {
    uint8_t* wave = nullptr;
    size_t waveSize = 0;
    if (!convertVocToWav(voc, size, &wave, &waveSize))
        return false;
    auto source = std::make_unique<mixer::WavStream>();
    if (!source->loadMem(wave, waveSize, true)) {
        std::free(wave);
        return false;
    }
    voiceSource = std::move(source);
    voiceHandle = playOnSoundBus(*voiceSource);
    std::printf("[VO] Playing VO: %s (VOC decoded)\n", label);
    return true;
}

// The previous voice stops before the search, so a name that is not found leaves silence. The
// order is the game CD folder, then the search without a CD folder, then the CD image; a candidate
// that exists but does not load only moves the search on.
void playVoiceFile(const std::string& name) {
    if (!voiceEngineRunning() || name.empty())
        return;
    stopVoice();
    // The empty extension comes first so that a name already carrying one, such as "000012.VOC",
    // is tried as it stands.
    const char* extensions[] = {"", ".voc", ".ogg", ".wav", ".mp3"};
    if (findGameCd()) {
        const std::string cd = (fs::path(getGameCdMountFolder()) / "").string();
        for (const char* extension : extensions)
            if (playVoiceAt(resolvePathNoCase(cd, "KESTOV/" + name + extension), name))
                return;
    }
    for (const char* extension : extensions)
        if (playVoiceAt(findEntryNoCase(fs::path(), name + extension), name))
            return;
    ByteBuffer bytes;
    if (readVoiceFromCdImage(name, bytes) && playVocData(bytes.data(), bytes.size(), name.c_str())) {
        std::printf("[VO] Playing VO: %s (from the CD image)\n", escapeControlCharacters(name).c_str());
        return;
    }
    std::printf("[VO] VO file not found: %s\n", escapeControlCharacters(name).c_str());
}

// Number 12 becomes "000012.VOC". The narrator set is asked first, and playVoiceFile takes over
// when there is no set, no such voice in it, or its decoding or loading fails.
void playVocByIndex(int number) {
    if (!voiceEngineRunning() || number < 0)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "%06d.VOC", number);
    std::printf("[VO] Playing VOC by index: %d -> %s\n", number, name);
    // The local shared_ptr keeps the set alive through the decoding and the label.
    const std::shared_ptr<NarratorVoices> set = getNarratorVoices();
    if (set && set->hasVoice(number)) {
        stopVoice();
        size_t size = 0;
        uint8_t* wave = decodeVocPage(set.get(), number, 1, &size);
        const std::string label = set->name + " " + name;
        if (wave != nullptr && playVoiceData(wave, size, true, label.c_str()))
            return;
    }
    playVoiceFile(name);
}
