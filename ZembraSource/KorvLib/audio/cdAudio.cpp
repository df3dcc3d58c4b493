// CD audio: finding a track and playing it as music or as the voice.
#include "audio/cdAudio.h"

#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/gameCdDrive.h"
#include "audio/voicePlayback.h"
#include "platform/platform.h"

#include <cstdio>

// Finds a CD audio track by number and plays it as music on the music bus or as a timed voice.
// Music tries the disc in the drive first and then findCdTrack; a voice uses findCdTrack alone.
// The result is either an open file, which is streamed, or a CdTrackSource over a range of a CD
// image. These globals hold the one current music source and its handle, and endCdMusicSources
// empties them before another track takes their place.
std::unique_ptr<mixer::WavStream> cdMusicStream;
std::unique_ptr<CdTrackSource> cdMusicTrackSource;
mixer::Handle cdMusicHandle = 0;

namespace {

// The pointer stays set after shutdownAudio, so the running test is needed as well.
bool haveEngine() { return audioEngine != nullptr && audioEngine->isRunning(); }

// The pattern must take an integer first and a string second; a result over 31 characters is cut.
std::string formatName(const char* pattern, int number, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, number, extension);
    return name;
}

std::FILE* openNoCase(const std::string& prefix, const std::string& name) {
    const std::filesystem::path found = findEntryNoCase(std::filesystem::path(prefix), name);
    if (found.empty())
        return nullptr;
    // A folder that bears a track's name is passed over, and the error code keeps a failed check
    // from throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(found, error))
        return nullptr;
    return std::fopen(found.string().c_str(), "rb");
}

void endCdMusicSources() {
    cdMusicStream.reset(); // a source stops its voices as it goes
    cdMusicTrackSource.reset();
    cdMusicHandle = 0;
}

} // namespace

std::FILE* openTrackFile(const std::string& prefix, int track, bool longNames) {
    // For track 5 with longNames the order is 04.ogg, Track05.ogg, 04.wav, Track05.wav, 04.mp3,
    // Track05.mp3, and the first that opens is taken.
    for (const char* extension : {"ogg", "wav", "mp3"}) {
        if (std::FILE* file = openNoCase(prefix, formatName("%02d.%s", track - 1, extension)))
            return file;
        if (longNames)
            if (std::FILE* file = openNoCase(prefix, formatName("Track%02d.%s", track, extension)))
                return file;
    }
    return nullptr;
}

std::unique_ptr<CdTrackSource> createTrackSource(const CdImage& image, int track) {
    for (const CueTrack& t : image.tracks)
        if (t.number == track && t.audio && !t.file.empty() && t.startOffset < t.endOffset)
            return std::make_unique<CdTrackSource>(t.file, t.startOffset, t.endOffset);
    return nullptr;
}

std::unique_ptr<CdTrackSource> createGameCdTrackSource(int track) {
    if (!openGameCdImage())
        return nullptr;
    return createTrackSource(gameCdImage, track);
}

std::unique_ptr<CdTrackSource> createLanguageCdTrackSource(int track) {
    if (!languageCdImageInUse)
        return nullptr;
    return createTrackSource(languageCdImage, track);
}

CdTrackFind findCdTrack(int track) {
    // At most one of file and source gets set, and both stay empty when the track is not found;
    // callers tell the cases apart by that.
    CdTrackFind found;
    if (track <= 1)
        return found;
    // A track that the language pack and its CD image both lack is still looked for in the game's
    // own places below.
    if (!languagePackPrefix.empty()) {
        if ((found.file = openTrackFile(languagePackPrefix, track, true)))
            return found;
        if ((found.source = createLanguageCdTrackSource(track))) {
            found.place = "the language CD image";
            return found;
        }
    }
    if ((found.file = openTrackFile("", track, false)))
        return found;
    if (!dataFolderPath.empty() && (found.file = openTrackFile(dataFolderPath, track, false)))
        return found;
    const std::string& store = getStoreInstallFolder();
    if (!store.empty()) {
        // Joining an empty path adds the closing separator to the folder. The store's files carry
        // the track's own number, so track 5 is MUSIC/Track05.ogg and not 04.ogg.
        const std::string path =
            resolvePathNoCase((std::filesystem::path(store) / "").string(), formatName("MUSIC/Track%02d.%s", track, "ogg"));
        if (!path.empty() && (found.file = std::fopen(path.c_str(), "rb")))
            return found;
    }
    if ((found.source = createGameCdTrackSource(track)))
        found.place = "the CD image";
    return found;
}

bool playCdTrack(int track) {
    if (!haveEngine())
        return false;
    // The old music ends before the search, so a track that is not found leaves silence.
    endCdMusicSources();
    // A drive that cannot play the track is not the end: files and images are tried next.
    if (findGameCd() && playDriveTrack(getGameCdDevice(), track))
        return true;
    CdTrackFind found = findCdTrack(track);
    if (found.source) {
        // The source moves to the global before it is played, because it would stop its voice if
        // it were destroyed when this function returns.
        cdMusicTrackSource = std::move(found.source);
        cdMusicHandle = playOnMusicBus(*cdMusicTrackSource);
        std::printf("[AL] Music: CD track %d from %s\n", track, escapeControlCharacters(found.place).c_str());
        return true;
    }
    if (!found.file)
        return false;
    std::printf("[AL] Music: CD track %d from its file (%02d.ogg, .wav or .mp3)\n", track, track - 1);
    auto stream = std::make_unique<mixer::WavStream>();
    if (!stream->loadFile(found.file)) // closes the file either way
        return false;
    // Reached only after a successful load, so a file that does not decode leaves the globals
    // empty.
    cdMusicStream = std::move(stream);
    cdMusicHandle = playOnMusicBus(*cdMusicStream);
    return true;
}

bool playDriveTrack(const std::string& device, int track) {
    if (!haveEngine())
        return false;
    std::unique_ptr<CdTrackSource> source = createDriveTrackSource(device, track);
    if (!source)
        return false;
    // Done only once the drive's track is open, so a failed call made directly leaves the current
    // music playing.
    endCdMusicSources();
    cdMusicTrackSource = std::move(source);
    cdMusicHandle = playOnMusicBus(*cdMusicTrackSource);
    std::printf("[AL] Playing CD audio track %d from drive %s\n", track, escapeControlCharacters(device).c_str());
    return true;
}

// The handle keeps its value after a track runs out, so the engine is asked whether it is still
// valid.
bool isCdMusicPlaying() { return cdMusicHandle != 0 && audioEngine != nullptr && audioEngine->isValidVoiceHandle(cdMusicHandle); }

void stopCdMusic() {
    if (audioEngine != nullptr)
        endCdMusicSources();
}

void stopCdAudioAndVoice() {
    stopVoice();
    endCdMusicSources();
}

void playCdTrackVoice(int track, int seconds) {
    if (!haveEngine())
        return;
    // Whatever voice was playing stops even if the new track is then not found.
    stopVoice();
    char label[32];
    std::snprintf(label, sizeof label, "CD track %d", track);
    CdTrackFind found = findCdTrack(track);
    if (found.file) {
        if (!playVoiceStream(found.file, label))
            return;
    } else if (found.source) {
        cdTrackVoiceSource = std::move(found.source);
        voiceHandle = playOnSoundBus(*cdTrackVoiceSource);
        std::printf("[VO] Playing VO: %s from %s\n", label, escapeControlCharacters(found.place).c_str());
    } else {
        std::printf("[VO] No voice: %s not found\n", label);
        return;
    }
    // Both paths that reach this line have started a voice, and voiceHandle must name it: the
    // track may run longer than the page's seconds, and this stop ends it on time.
    audioEngine->scheduleStop(voiceHandle, double(seconds));
}
