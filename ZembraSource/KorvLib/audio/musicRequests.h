// Music requests: which player each game's music numbers go to. The players are reached through
// one table so that a test can put recording ones in their place.
#pragma once
#include <cstddef>
#include <cstdint>

struct MusicPlayers {
    bool (*playCdTrack)(int track);
    void (*stopCdMusic)();
    bool (*isCdMusicPlaying)();
    // The AdLib driver's control call (0x40 stop, 0x80 start, 0x10 query).
    int (*adlibControl)(int value, int spare, int flags);
    // Loads LISTMUS entry `piece` into the driver and starts it; false when the entry is missing.
    bool (*startAdlibPiece)(int piece);
    bool (*playMidiSong)(const uint8_t* bytes, size_t size, bool repeat);
    void (*stopMidiSong)();
    bool (*isMidiPlaying)();
};

// The real players; tests swap the table and put it back.
extern MusicPlayers musicPlayers;
extern const MusicPlayers realMusicPlayers;

// The second game's CD tracks by music number and the first game's AdLib pieces (-1 silence,
// -2 keep the piece that plays).
constexpr int kVeld2TrackCount = 24;
constexpr int kVeld1PieceCount = 18;
extern const int32_t veld2MusicTracks[kVeld2TrackCount];
extern const int32_t veld1MusicPieces[kVeld1PieceCount];
// The CD track a music number asks for in a game (0: none).
int cdTrackForMusic(int game, int music);
