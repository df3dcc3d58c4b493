// Music requests of the five games: the main game's songs through the MIDI player, the trilogy's
// CD tracks with the AdLib pieces behind them, the spin-off's AdLib pieces.
#include "audio/musicRequests.h"

#include "audio/audio.h"
#include "audio/hmpToMidi.h"
#include "data/data.h"

#include <cstdio>
#include <cstdlib>

// The last number asked for, cut to 16 bits. playMusic ignores a request for the same number, so
// whatever ends the music has to change this value before the same song can start again.
int16_t currentMusic = 0;
// Tells isMusicFinished which player to ask in the games other than ORVANE: the CD player when it
// took the last request, the AdLib driver otherwise.
bool cdMusicPlaying = false;

const int32_t veld2MusicTracks[kVeld2TrackCount] = {21, 9,  7,  5, 4, 18, 8,  10, 14, 11, 12, 6,
                                                    13, 20, 15, 2, 3, 16, 17, 19, 22, 0,  0,  0};
const int32_t veld1MusicPieces[kVeld1PieceCount] = {-1, -1, 7, -2, 0, -1, -1, -1, 2, 6, -1, -1, 1, -1, -1, 3, 5, 4};

namespace {

bool startListmusPiece(int piece) {
    uint8_t* song = listMus ? listMus->get(piece) : nullptr;
    if (song == nullptr)
        return false;
    // The driver keeps its own copy of the song; the cache keeps the entry as well.
    AdlibSong entry{song, size_t(listMus->sizeOf(piece))};
    // The song is handed to the driver before the start call (flag 0x80), and the output is
    // started last.
    adlibCall(3, &entry);
    adlibCall(2, nullptr);
    adlibControl(127, 0, 0x80);
    startAdlibOutput();
    return true;
}

void logSilence(int music) { std::printf("[MUSIC] Music %d: no AdLib piece, silence\n", music); }

} // namespace

const MusicPlayers realMusicPlayers = {playCdTrack,       stopCdMusic,  isCdMusicPlaying, adlibControl,
                                       startListmusPiece, playMidiSong, stopMidiSong,     isMidiPlaying};
MusicPlayers musicPlayers = realMusicPlayers;

// The first game's numbers are CD tracks already, the second game's go through the table (music 2
// gives track 7) and the third game's are one lower than the track (music 4 gives track 5).
int cdTrackForMusic(int game, int music) {
    switch (game) {
    case VELD1: return music;
    case VELD2:
        if (music < 0 || music >= kVeld2TrackCount) {
            // The table has 24 numbers; any other (-1 for music off) names no track, so the CD
            // request fails and the AdLib rule decides (nothing for a negative number).
            std::printf("[MUSIC] Music %d is outside the second game's track table: no CD track\n", music);
            return 0;
        }
        return veld2MusicTracks[music];
    case VELD3: return music < 0 ? music : music + 1;
    default: return 0;
    }
}

// The CD is tried first, and AdLib is the fallback when the CD player refuses the track. ORVANE
// leaves early for the MIDI path, and PIMB goes straight to LISTMUS with the music number as the
// entry number.
void playMusic(int music) {
    if (music == currentMusic)
        return;
    currentMusic = int16_t(music);
    std::printf("[MUSIC] Music %d requested\n", music);
    if (gameId == ORVANE) {
        playOrvaneSong(music, false);
        return;
    }
    if (gameId != PIMB && musicPlayers.playCdTrack(cdTrackForMusic(gameId, music))) {
        cdMusicPlaying = true;
        return;
    }
    cdMusicPlaying = false;
    int piece = music;
    if (gameId == VELD1 && music >= 0) {
        const int entry = music < kVeld1PieceCount ? veld1MusicPieces[music] : -1;
        // Music 3 of the first game has entry -2. A query answer of -1 means that nothing plays;
        // then there is no piece to keep, and -2 falls through to the silence below like -1.
        if (entry == -2 && musicPlayers.adlibControl(0, 0, 0x10) != -1) {
            std::printf("[MUSIC] Music %d: the AdLib piece playing goes on\n", music);
            return;
        }
        if (entry < 0) {
            musicPlayers.adlibControl(0, 0, 0x40);
            logSilence(music);
            return;
        }
        piece = entry;
    }
    if (music < 0)
        return;
    if (!listMus) {
        std::printf("[MUSIC] LISTMUS not loaded, skipping music %d\n", music);
        return;
    }
    // The old piece is stopped before the new one is loaded, so a missing entry leaves silence and
    // not the previous music.
    musicPlayers.adlibControl(0, 0, 0x40);
    if (!musicPlayers.startAdlibPiece(piece)) {
        std::printf("[MUSIC] LISTMUS entry %d not found, skipping\n", piece);
        return;
    }
    std::printf("[MUSIC] Music %d: AdLib (LISTMUS %d)%s\n", music, piece,
                isAdlibRunning() ? "" : ", but the AdLib emulation is not running");
}

// Has no check against currentMusic, so asking for the song that already plays starts it again
// from the beginning.
void playMusicRepeated(int music) {
    currentMusic = int16_t(music);
    std::printf("[MUSIC] Music %d requested (repeated)\n", music);
    playOrvaneSong(music, true);
}

void stopMusic() {
    musicPlayers.adlibControl(0, 0, 0x40);
    musicPlayers.stopCdMusic();
    if (gameId == ORVANE)
        musicPlayers.stopMidiSong();
    // No song has the number -1, so the next playMusic is carried out even when it names the song
    // just stopped.
    currentMusic = -1;
}

bool isMusicFinished() {
    if (gameId == ORVANE)
        return !musicPlayers.isMidiPlaying();
    if (cdMusicPlaying)
        return !musicPlayers.isCdMusicPlaying();
    return musicPlayers.adlibControl(0, 0, 0x10) == -1;
}

void playOrvaneSong(int music, bool repeat) {
    // The old song stops before the number is looked at, so a negative number, a missing song or
    // one that cannot be converted ends in silence.
    musicPlayers.stopMidiSong();
    if (music < 0)
        return;
    const char* name = dataFileExists("MUSIC.PAK") ? "MUSIC" : "DOSMUS";
    const int size = getPakSize(name, music);
    uint8_t* data = size > 0 ? loadPak(name, music) : nullptr;
    if (data == nullptr) {
        std::printf("[MUSIC] %s.PAK has no song %d\n", name, music);
        return;
    }
    const std::vector<uint8_t> midi = convertHmpToMidi(data, size_t(size));
    // The converted song is a vector of its own, so the packed bytes can go before playing starts.
    // The early return above has nothing to free because its pointer is null.
    std::free(data);
    if (midi.empty()) {
        std::printf("[MUSIC] %s.PAK %d is not a song\n", name, music);
        return;
    }
    if (musicPlayers.playMidiSong(midi.data(), midi.size(), repeat))
        std::printf("[MUSIC] Music %d: %s.PAK song%s\n", music, name, repeat ? ", repeated" : "");
}
