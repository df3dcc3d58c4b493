/*
 * Plays small handmade songs through the audio engine without a sound device and checks what the
 * MIDI player does with them, from the choice of the soundfont to the end of the song. Song time
 * moves when a test pulls samples: mixSeconds asks the engine for a stretch of sound, and the test
 * then looks at the loudest sample, the log or the global midiPlayer. The fixture prepares the
 * engine, a scratch folder with soundfonts and the global option before each test and clears them
 * afterwards. The last test does without the engine and renders a MidiPlayer of its own block by
 * block.
 */
#include "audio/audio.h"
#include "audio/audioEngine.h"
#include "audio/midiFile.h"
#include "audio/midiMusic.h"
#include "audio/soundFont.h"
#include "audio/synthRecords.h"
#include "audio/synthVoice.h"
#include "data/data.h"
#include "platform/platform.h"
#include "support/logCapture.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The option is a global array of fixed size; snprintf cuts a longer name to fit and still ends it
// with a zero.
void setSoundFontOption(const std::string& name) {
    std::snprintf(options.soundFont, sizeof options.soundFont, "%s", name.c_str());
}

// Has to be installed: the fixture links to this path, and the block test asserts that it loads.
const char* kTim = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Division 96, 120 beats per minute: program `program` on channel 0, then key 60 from 0 ms to
// `noteTicks` ticks (96 ticks = 500 ms).
std::vector<uint8_t> oneNoteSong(int program, int noteTicks = 96) {
    std::vector<uint8_t> track = {0x00, 0xC0, uint8_t(program), 0x00, 0x90, 60, 100};
    // The delta takes two bytes whatever its value, which is enough for up to 16383 ticks: 96
    // gives 0x80, 0x60 and 1000 gives 0x87, 0x68. A leading 0x80 adds nothing to the value.
    track.push_back(uint8_t(0x80 | (noteTicks >> 7)));
    track.push_back(uint8_t(noteTicks & 0x7F));
    track.insert(track.end(), {0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                                 1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// Division 96: `count` note-ons at the start on channel 0, keys from 36 up in turn, ending at 500 ms.
std::vector<uint8_t> crowdedSong(int count) {
    std::vector<uint8_t> track;
    // The notes have delta 0 and no note-off, so they are held together. Keys run from 36 to 83
    // and start over: 700 notes strike each key 14 or 15 times.
    for (int i = 0; i < count; ++i)
        track.insert(track.end(), {0x00, 0x90, uint8_t(36 + i % 48), 100});
    // The late end of track gives the song a last message at 500 ms, 96 ticks after the notes.
    track.insert(track.end(), {0x60, 0xFF, 0x2F, 0x00});
    const size_t n = track.size();
    std::vector<uint8_t> file = {'M',
                                 'T',
                                 'h',
                                 'd',
                                 0,
                                 0,
                                 0,
                                 6,
                                 0,
                                 0,
                                 0,
                                 1,
                                 0,
                                 96,
                                 'M',
                                 'T',
                                 'r',
                                 'k',
                                 uint8_t(n >> 24),
                                 uint8_t(n >> 16),
                                 uint8_t(n >> 8),
                                 uint8_t(n)};
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

class MidiMusic : public testing::Test {
protected:
    void SetUp() override {
        initAudioWithoutDevice();
        // Must come before the relative paths below, which are meant to lie in the scratch folder.
        here = std::make_unique<CurrentDirectory>(folder.path());
        fs::create_directories("SoundFonts");
        // Two names for one file: changing from one to the other is a real load without the need
        // for a second soundfont.
        fs::create_symlink(kTim, "SoundFonts/tim.sf2");
        fs::create_symlink(kTim, "SoundFonts/other.sf2");
        setSoundFontOption("tim.sf2");
    }
    // The music stops while the engine still exists; the engine is shut down last. The option is
    // global and would otherwise carry over into the next test.
    void TearDown() override {
        stopMidiMusic();
        setSoundFontOption("");
        here.reset();
        captureLog([] { shutdownAudio(); }); // the next test meets no running engine
    }
    // Pulls `seconds` of the engine's mix; returns the loudest sample.
    float mixSeconds(double seconds) {
        // Stereo, so 1024 frames need 2048 floats. 0.3 seconds are 13230 frames: 12 full pulls and
        // one of 942.
        std::vector<float> out(2 * 1024);
        float peak = 0;
        for (int frames = int(seconds * 44100); frames > 0; frames -= 1024) {
            const int n = std::min(frames, 1024);
            audioEngine->mix(out.data(), unsigned(n));
            for (int i = 0; i < 2 * n; ++i)
                peak = std::max(peak, std::fabs(out[size_t(i)]));
        }
        return peak;
    }
    // Plays a song and returns what the player logged.
    std::string playLogged(const std::vector<uint8_t>& song, bool repeat, bool& result) {
        // captureLog returns the log, so the player's own answer leaves through `result`.
        return captureLog([&] { result = playMidiSong(song.data(), song.size(), repeat); });
    }

    // Declared before `here` and so destroyed after it: the folder outlasts the object that refers
    // to it.
    ScratchFolder folder;
    std::unique_ptr<CurrentDirectory> here;
};

} // namespace

TEST_F(MidiMusic, SoundFontChoiceAndItsLogLines) {
    const std::string defaultPath = getProgramFolder() + "VeskGM6mb.sf2";
    // The expected logs count on the default soundfont being absent; with one in place, the cases
    // that should stay silent would play.
    if (fs::exists(defaultPath))
        GTEST_SKIP() << "a default soundfont lies next to the test program";
    struct Case {
        std::string option;
        std::string log;
        bool plays;
    } cases[] = {
        {"",
         "[MUSIC] The soundfont " + defaultPath +
             " could not be read\n"
             "[MUSIC] No General MIDI soundfont: the music is silent\n",
         false},
        {"missing.sf2",
         "[MUSIC] The soundfont SoundFonts/missing.sf2 could not be read\n"
         "[MUSIC] The soundfont " +
             defaultPath +
             " could not be read\n"
             "[MUSIC] No General MIDI soundfont: the music is silent\n",
         false},
        // Names from the options stay inside the soundfont folder: another is refused, the default serves.
        {"../SoundFonts/tim.sf2",
         "[MUSIC] The soundfont name ../SoundFonts/tim.sf2 is not a plain file name: the default soundfont is used\n"
         "[MUSIC] The soundfont " +
             defaultPath +
             " could not be read\n"
             "[MUSIC] No General MIDI soundfont: the music is silent\n",
         false},
        // A name from the options with a line break stays on the log's line.
        {"tim\r.sf2",
         "[MUSIC] The soundfont SoundFonts/tim\\r.sf2 could not be read\n"
         "[MUSIC] The soundfont " +
             defaultPath +
             " could not be read\n"
             "[MUSIC] No General MIDI soundfont: the music is silent\n",
         false},
        {"tim.sf2", "[MUSIC] MIDI music with the soundfont SoundFonts/tim.sf2 (44100 Hz)\n", true},
    };
    // The order of the cases matters: a synthesiser, once loaded, is kept, so the one case that
    // plays has to be the last. A failing case after it would find that synthesiser and play.
    for (const Case& c : cases) {
        setSoundFontOption(c.option);
        bool played = false;
        EXPECT_EQ(playLogged(oneNoteSong(0), false, played), c.log) << c.option;
        EXPECT_EQ(played, c.plays);
        EXPECT_EQ(isMidiPlaying(), c.plays);
    }
    // Once a synthesiser exists, later songs reuse it without loading again.
    bool played = false;
    EXPECT_EQ(playLogged(oneNoteSong(0), false, played), "");
    EXPECT_TRUE(played);
    const std::pair<std::vector<uint8_t>, const char*> unreadable[] = {
        {{'M', 'T', 'h', 'd', 0}, "[MUSIC] MIDI song could not be read (5 bytes)\n"},
        {{'M'}, "[MUSIC] MIDI song could not be read (1 byte)\n"},
    };
    // The synthesiser is there by now, so the log holds just the line about the song. The two
    // lengths check the plural "bytes" and the singular "byte".
    for (const auto& [song, line] : unreadable) {
        EXPECT_EQ(playLogged(song, false, played), line);
        EXPECT_FALSE(played);
    }
}

TEST_F(MidiMusic, SongPlaysUntilItsLastNoteHasFaded) {
    // The two calls make two equal temporaries, one for the pointer and one for the size. Both are
    // gone after this statement, so the song has to play on without the caller's bytes.
    ASSERT_TRUE(playMidiSong(oneNoteSong(0).data(), oneNoteSong(0).size(), false));
    EXPECT_GT(mixSeconds(0.3), 0.01f);
    EXPECT_TRUE(isMidiPlaying());
    mixSeconds(0.22); // past the note-off at 500 ms, inside its release
    EXPECT_TRUE(isMidiPlaying());
    // No message is left, yet the song still counts as playing: it ends when its voices have faded
    // too.
    EXPECT_EQ(midiPlayer.current, nullptr);
    // How long the release lasts depends on the soundfont, so the test waits in steps of 0.1
    // seconds, 10 seconds at most.
    for (int i = 0; i < 100 && isMidiPlaying(); ++i)
        mixSeconds(0.1);
    EXPECT_FALSE(isMidiPlaying());
    EXPECT_EQ(mixSeconds(0.1), 0.0f);
}

TEST_F(MidiMusic, RepeatRestartsRightAfterTheLastMessage) {
    ASSERT_TRUE(playMidiSong(oneNoteSong(0).data(), oneNoteSong(0).size(), true));
    // 0.6 seconds reach 100 ms into the second round. The position counts from the restart, and
    // `current` has already moved past the messages due at 0 ms.
    mixSeconds(0.6);
    EXPECT_TRUE(isMidiPlaying());
    EXPECT_LT(midiPlayer.position, 150); // restarted at 500 ms
    EXPECT_NE(midiPlayer.current, midiPlayer.song);
}

TEST_F(MidiMusic, SoundFontChangeKeepsThePositionAndPrograms) {
    // 1000 ticks last 5208 ms, so the note is still held when the soundfont changes at 0.3
    // seconds.
    const std::vector<uint8_t> song = oneNoteSong(40, 1000);
    ASSERT_TRUE(playMidiSong(song.data(), song.size(), false));
    mixSeconds(0.3);
    // Kept for its address alone: after the change it is compared but not read through.
    const SoundFontSynth* before = midiPlayer.synth;
    const double position = midiPlayer.position;
    bool changed = false;
    EXPECT_EQ(captureLog([&] { changed = setSoundFont("other.sf2"); }),
              "[MUSIC] MIDI music with the soundfont SoundFonts/other.sf2 (44100 Hz)\n");
    ASSERT_TRUE(changed);
    EXPECT_NE(midiPlayer.synth, before);
    // Exactly equal, because no samples are pulled between the two readings.
    EXPECT_EQ(midiPlayer.position, position);
    const SoundFontSynth& now = *midiPlayer.synth;
    // The program change at 0 ms has been played and won't come again, so the new synthesiser must
    // be given program 40 as part of the change.
    EXPECT_EQ(now.presets[now.channels.channels[0].presetIndex].preset, 40);
    EXPECT_EQ(synthActiveVoiceCount(&now), 0); // the sounding note stopped
    EXPECT_TRUE(isMidiPlaying());

    // A change that fails must leave the synthesiser in place. The single log line also shows that
    // the default soundfont isn't tried here, unlike at the start of a song.
    const SoundFontSynth* swapped = midiPlayer.synth;
    EXPECT_EQ(captureLog([&] { changed = setSoundFont("missing.sf2"); }),
              "[MUSIC] The soundfont SoundFonts/missing.sf2 could not be read\n");
    EXPECT_FALSE(changed);
    EXPECT_EQ(midiPlayer.synth, swapped);
}

TEST_F(MidiMusic, TheVoiceLimitIsLoggedOncePerSong) {
    // 700 notes at once have to need more than kSynthMaxVoices voices; if that limit grows, this
    // number may have to grow too.
    const std::vector<uint8_t> song = crowdedSong(700);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        bool played = false;
        playLogged(song, false, played);
        ASSERT_TRUE(played);
        // The crowd lasts through both pulls, so a line logged once per pull would be counted
        // twice. The second round shows that a new song may log it again.
        const std::string log = captureLog([&] {
            mixSeconds(0.1);
            mixSeconds(0.1);
        });
        EXPECT_EQ(countOf(log, "[MUSIC] All " + std::to_string(kSynthMaxVoices) + " synthesiser voices are in use"), 1) << log;
    }
}

TEST_F(MidiMusic, StopSilencesTheSongAtOnce) {
    // Repeat is on, so the song wouldn't end by itself: the silence below is the work of
    // stopMidiSong.
    ASSERT_TRUE(playMidiSong(oneNoteSong(0).data(), oneNoteSong(0).size(), true));
    mixSeconds(0.2);
    stopMidiSong();
    EXPECT_FALSE(isMidiPlaying());
    EXPECT_EQ(midiPlayer.song, nullptr);
    // Exactly 0 right after the stop: the held note gets no release, unlike one ended by a
    // note-off.
    EXPECT_EQ(mixSeconds(0.1), 0.0f);
}

TEST_F(MidiMusic, SoundFontListing) {
    // One "x" is no soundfont, yet b.sf2 and A.SF2 are listed: the content isn't checked here.
    folder.write("SoundFonts/b.sf2", "x");
    folder.write("SoundFonts/A.SF2", "x");
    folder.write("SoundFonts/notes.txt", "x");
    fs::create_directories(folder.path() / "SoundFonts" / "folder.sf2");
    // The two links from SetUp, b.sf2 and A.SF2. The extension counts in capitals too; the text
    // file and the directory named folder.sf2 are left out.
    ASSERT_EQ(listSoundFonts(), 4);
    const char* expected[] = {"A.SF2", "b.sf2", "other.sf2", "tim.sf2"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(getSoundFontName(i), expected[i]);
    EXPECT_EQ(getSoundFontName(-1), "");
    EXPECT_EQ(getSoundFontName(4), "");
    fs::remove_all(folder.path() / "SoundFonts");
    // A new listing replaces the old names, so index 0 is out of range once the folder is gone.
    EXPECT_EQ(listSoundFonts(), 0);
    EXPECT_EQ(getSoundFontName(0), "");
}

TEST(MidiPlayerBlocks, MessagesStartAtTheBlockInWhichTheyFall) {
    // A note at tick 2 of division 96 at 120 beats per minute: 10 ms, inside the seventh block of
    // 64 frames (9.98 to 11.61 ms after the start).
    std::vector<uint8_t> song = {'M', 'T', 'h', 'd', 0, 0, 0, 6,    0,    0,  0,   1,    0,    96,   'M',
                                 'T', 'r', 'k', 0,   0, 0, 8, 0x02, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00};
    // Put together by hand without the engine, so this test sets the fields itself and has to free
    // both the synthesiser and the song.
    MidiPlayer player;
    player.synth = loadSoundFontFile(kTim);
    ASSERT_NE(player.synth, nullptr);
    player.song = player.current = loadMidiSongFromMemory(song.data(), song.size());
    ASSERT_NE(player.song, nullptr);
    // 2 * 500 / 96 = 10.4 ms, stored as 10.
    EXPECT_EQ(player.song->position, 10u);
    resetMidiSynth(player.synth);
    player.playing = true;
    std::vector<float> out(2 * 64);
    // Six blocks are 384 frames or 8.71 ms, so the note isn't due yet. The next block ends at 448
    // frames, 10.16 ms, and so takes in the note at 10 ms.
    for (int block = 0; block < 6; ++block)
        renderMidiPlayer(player, out.data(), 64, 44100);
    EXPECT_EQ(synthActiveVoiceCount(player.synth), 0);
    renderMidiPlayer(player, out.data(), 64, 44100);
    EXPECT_GT(synthActiveVoiceCount(player.synth), 0);
    // The end of track has delta 0 and leaves no message, so the note was the last one.
    EXPECT_EQ(player.current, nullptr);
    synthClose(player.synth);
    // Rendering moves `current` along, while `song` still points to the head of the list, which is
    // what has to be freed.
    freeMidiSong(player.song);
}
