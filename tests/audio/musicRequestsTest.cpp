// Music requests: where each game's music numbers go, with recording players in place of the CD,
// AdLib and MIDI players; and the main game's songs read from its music archives.
#include "audio/audio.h"
#include "audio/musicRequests.h"
#include "data/data.h"
#include "support/dataFolder.h"
#include "support/logCapture.h"
#include "support/pakWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// What the players were asked, in order ("cd 5", "adlib stop", "adlib query", "piece 7", ...).
std::vector<std::string> calls;
bool cdTrackExists = false;   // the CD player finds every track other than 0
int adlibPlaying = -1;        // what the AdLib query answers
bool listmusHasPieces = true; // startAdlibPiece finds its entry
bool midiPlays = false;

// The entries fill MusicPlayers by position, so their order must follow that struct's members. The
// lambdas capture nothing: they write to `calls` and take their answers from the flags above,
// which is why those live at namespace scope.
const MusicPlayers recordingPlayers = {
    [](int track) {
        calls.push_back("cd " + std::to_string(track));
        // Track 1 and anything below it is refused whatever the flag says, so a request that maps
        // to track 0 can test the fallback while other CD tracks exist.
        return cdTrackExists && track > 1;
    },
    [] { calls.push_back("cd stop"); },
    [] { return cdTrackExists; },
    [](int, int, int flags) {
        // Flags other than these two are recorded as "adlib ?", which no expected sequence
        // contains, so an unforeseen AdLib command fails the comparison. A query answering -1
        // stands for nothing playing; a stop answers 0.
        calls.push_back(flags == 0x40 ? "adlib stop" : flags == 0x10 ? "adlib query" : "adlib ?");
        return flags == 0x10 ? adlibPlaying : 0;
    },
    [](int piece) {
        calls.push_back("piece " + std::to_string(piece));
        return listmusHasPieces;
    },
    [](const uint8_t*, size_t size, bool repeat) {
        // The size is recorded as 1 or 0, so the expected text shows that song data arrived
        // without depending on its length.
        calls.push_back(std::string("midi ") + (repeat ? "repeat " : "") + std::to_string(size > 0));
        return true;
    },
    [] { calls.push_back("midi stop"); },
    [] { return midiPlays; },
};

struct MusicRequests : testing::Test {
    void SetUp() override {
        musicPlayers = recordingPlayers;
        calls.clear();
        cdTrackExists = false;
        adlibPlaying = -1;
        listmusHasPieces = true;
        listMus = createHqrMemoryCache(1000); // only its presence matters to the recording players
        currentMusic = -1;
        cdMusicPlaying = false;
    }
    // The players, listMus and gameId are globals that outlive the test, so they are put back here
    // for whatever runs next in the same process.
    void TearDown() override {
        musicPlayers = realMusicPlayers;
        listMus.reset();
        gameId = VELD1;
    }
    std::string request(GameId game, int music) {
        gameId = game;
        // playMusic ignores the number that is already current, so a value no case uses goes in
        // first. Without it the requests for -1 could be swallowed, as SetUp leaves -1 here. Only
        // the log is returned; the player calls stay in `calls` for the caller to check.
        currentMusic = -99;
        calls.clear();
        return captureLog([&] { playMusic(music); });
    }
};

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts)
        text += (text.empty() ? "" : ", ") + p;
    return text;
}

// Each case pins the exact sequence of player calls, so order counts as well as content. Without a
// CD, number 2 of the first game asks for CD track 2, stops AdLib and then starts piece 7 from the
// table. Number 0 of the second game becomes track 21, number 4 of the third becomes track 5, and
// the spin-off goes straight to AdLib.
TEST_F(MusicRequests, EachGameRoutesItsNumbers) {
    struct Case {
        const char* what;
        GameId game;
        int music;
        bool cd;     // CD tracks exist
        int playing; // the AdLib query's answer
        const char* calls;
        const char* logPart;
    } cases[] = {
        {"first game: CD track n", VELD1, 5, true, -1, "cd 5", ""},
        {"first game without CD: piece table", VELD1, 2, false, -1, "cd 2, adlib stop, piece 7", "AdLib (LISTMUS 7)"},
        {"first game: -2 keeps a piece playing", VELD1, 3, false, 4, "cd 3, adlib query",
         "Music 3: the AdLib piece playing goes on"},
        {"first game: -2 with nothing playing", VELD1, 3, false, -1, "cd 3, adlib query, adlib stop",
         "Music 3: no AdLib piece, silence"},
        {"first game: -1 is silence", VELD1, 1, false, 4, "cd 1, adlib stop", "Music 1: no AdLib piece, silence"},
        {"first game: 18 and above are silence", VELD1, 18, false, -1, "cd 18, adlib stop", "Music 18: no AdLib piece, silence"},
        {"first game: a negative number starts nothing", VELD1, -1, false, -1, "cd -1", ""},
        {"spin-off: no CD, piece n", PIMB, 6, true, -1, "adlib stop, piece 6", "AdLib (LISTMUS 6)"},
        {"second game: the track table", VELD2, 0, true, -1, "cd 21", ""},
        {"second game: track 0 falls back to the piece", VELD2, 21, true, -1, "cd 0, adlib stop, piece 21", "AdLib (LISTMUS 21)"},
        {"second game: 24 names no track, its piece plays", VELD2, 24, true, -1, "cd 0, adlib stop, piece 24",
         "outside the second game's track table: no CD track"},
        {"second game: -1 (music off) plays nothing", VELD2, -1, true, -1, "cd 0", "outside the second game's track table: no CD track"},
        {"third game: track n + 1", VELD3, 4, true, -1, "cd 5", ""},
        {"third game without CD: piece n", VELD3, 4, false, -1, "cd 5, adlib stop, piece 4", "AdLib (LISTMUS 4)"},
        {"third game: a negative number is passed unchanged", VELD3, -1, false, -1, "cd -1", ""},
    };
    for (const Case& c : cases) {
        cdTrackExists = c.cd;
        adlibPlaying = c.playing;
        const std::string log = request(c.game, c.music);
        EXPECT_EQ(joined(calls), c.calls) << c.what;
        EXPECT_NE(log.find(c.logPart), std::string::npos) << c.what << "\n" << log;
        // The number is remembered even when nothing starts, as with 18 in the first game.
        EXPECT_EQ(currentMusic, c.music) << c.what;
        // The CD plays when the only call was a CD request for a track the recording player finds.
        const bool cdStarted = c.cd && calls.size() == 1 && calls[0].rfind("cd ", 0) == 0 && std::stoi(calls[0].substr(3)) > 1;
        EXPECT_EQ(cdMusicPlaying, cdStarted) << c.what;
    }
}

TEST_F(MusicRequests, SameNumberStopAndFinish) {
    gameId = VELD3;
    cdTrackExists = true;
    captureLog([] { playMusic(4); });
    // Drops the first request's "cd 5", so that whatever is found below comes from the repeated
    // number.
    calls.clear();
    captureLog([] { playMusic(4); });
    EXPECT_TRUE(calls.empty());      // the current number is not asked again
    EXPECT_FALSE(isMusicFinished()); // CD music: the CD player answers
    // The recording CD player answers its "still playing" query with this flag, so clearing it
    // imitates a track that has ended. It also makes the first-game request further down fall
    // through to AdLib.
    cdTrackExists = false;
    EXPECT_TRUE(isMusicFinished());
    calls.clear();
    stopMusic();
    EXPECT_EQ(joined(calls), "adlib stop, cd stop");
    EXPECT_EQ(currentMusic, -1);

    // Number 9 of the first game maps to entry 6, and the message names the entry. Once listMus is
    // gone there is no entry to look for, so the next message names the music number instead.
    listmusHasPieces = false;
    EXPECT_NE(request(VELD1, 9).find("[MUSIC] LISTMUS entry 6 not found, skipping"), std::string::npos);
    listMus.reset();
    EXPECT_NE(request(PIMB, 2).find("[MUSIC] LISTMUS not loaded, skipping music 2"), std::string::npos);

    // In this game stopMusic also stops the MIDI player, after the two stops seen above for the
    // third game.
    gameId = ORVANE;
    midiPlays = true;
    EXPECT_FALSE(isMusicFinished());
    calls.clear();
    stopMusic();
    EXPECT_EQ(joined(calls), "adlib stop, cd stop, midi stop");
}

// An HMP song: the 904-byte head (track count at 48, tempo at 56) and one chunk with a note.
std::vector<uint8_t> tinyHmp() {
    std::vector<uint8_t> h(904, 0);
    std::memcpy(h.data(), "HMIMIDIP", 8);
    h[48] = 1;
    h[56] = 120;
    // Each event opens with a delta time whose last byte has its high bit set, the reverse of
    // standard MIDI: 0x80 is 0 ticks and 0x83 is 3. So note 60 starts at once, ends 3 ticks later
    // through a velocity of 0, and the end-of-track event follows immediately.
    const std::vector<uint8_t> events = {0x80, 0x90, 60, 100, 0x83, 0x90, 60, 0, 0x80, 0xFF, 0x2F, 0x00};
    std::vector<uint8_t> chunk(12, 0);
    // The chunk's size counts its own 12-byte head: 12 event bytes give 24. One byte is written,
    // so the events may take at most 243 bytes.
    chunk[4] = uint8_t(events.size() + 12);
    h.insert(h.end(), chunk.begin(), chunk.end());
    h.insert(h.end(), events.begin(), events.end());
    return h;
}

TEST_F(MusicRequests, TheMainGamePlaysSongsOfItsMusicArchive) {
    DataFolder folder;
    PakWriter dosmus;
    // Entries 0 to 6 exist but lack the song signature, and entry 7 is the one real song. That
    // separates the two failures below: 3 is present but not a song, 30 is past the end of the
    // archive.
    for (int i = 0; i < 8; ++i)
        dosmus.addStored(i == 7 ? tinyHmp() : std::vector<uint8_t>{1, 2, 3});
    folder.writePak("DOSMUS", dosmus);
    std::string log = request(ORVANE, 7);
    EXPECT_EQ(joined(calls), "midi stop, midi 1") << log;
    EXPECT_NE(log.find("[MUSIC] Music 7: DOSMUS.PAK song"), std::string::npos) << log;
    log = request(ORVANE, 3);
    EXPECT_NE(log.find("[MUSIC] DOSMUS.PAK 3 is not a song"), std::string::npos) << log;
    log = request(ORVANE, 30);
    EXPECT_NE(log.find("[MUSIC] DOSMUS.PAK has no song 30"), std::string::npos) << log;

    PakWriter music;
    // Entry 0 of DOSMUS is not a song, so number 0 can succeed only through this archive.
    music.addStored(tinyHmp());
    folder.writePak("MUSIC", music);
    // playMusicRepeated is called without the request helper, so the earlier calls have to be
    // cleared by hand.
    calls.clear();
    log = captureLog([] { playMusicRepeated(0); });
    EXPECT_EQ(joined(calls), "midi stop, midi repeat 1") << log;
    EXPECT_NE(log.find("[MUSIC] Music 0: MUSIC.PAK song, repeated"), std::string::npos) << log;
}

} // namespace
