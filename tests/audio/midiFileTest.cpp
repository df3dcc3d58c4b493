/*
 * Checks the MIDI file loader in two ways. Song loads bytes into a linked list of messages, the
 * tracks merged by time and the positions in milliseconds; expectMatchesOracle sets that list
 * against what mido reads from the same file, for installed songs and for ones written here with
 * abc2midi and csvmidi. Rules that need exact or broken bytes are tested with files from midiFile,
 * against handwritten messages or an expected null. Tests that depend on outside tools or songs
 * are skipped without them.
 */
#include "audio/audio.h"
#include "audio/midiFile.h"
#include "data/entryReader.h"
#include "midiOracle.h"
#include "support/fixtureTool.h"
#include "support/midiSongWriter.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// A path that can't be opened gives an empty vector and no error; the failure shows later, as a
// song that doesn't load.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file with its last track one byte longer by its header than by its bytes.
std::vector<uint8_t> cutLastTrack(std::vector<uint8_t> file) {
    EntryReader in(file.data(), file.size());
    size_t last = 0;
    // Hops from track header to track header by the stored lengths, so `last` ends as the offset
    // of the last one. The file needs at least one track: with `last` still 0, the line below
    // would change the file header.
    for (size_t at = 14; at + 8 <= file.size();)
        last = at, at += 8 + size_t(in.u32beAt(at + 4));
    // Byte 7 of a track header is the low byte of the big-endian length: a body of 4 bytes now
    // claims 5. No carry goes to the next byte, so the low byte must not be 255 before this.
    file[last + 7] = uint8_t(file[last + 7] + 1);
    return file;
}

// Owns the message list and frees it when it goes out of scope. A copy would hold the same pointer
// and free it a second time, so don't copy a Song. `first` is null when the loader refuses the
// bytes.
struct Song {
    MidiMessage* first = nullptr;
    explicit Song(const std::vector<uint8_t>& bytes) : first(loadMidiSongFromMemory(bytes.data(), bytes.size())) {}
    ~Song() { freeMidiSong(first); }
    // Messages other than ends of tracks, in playing order.
    std::vector<MidiMessage> messages() const {
        // The copied messages keep their `next` pointers into the song's own list, so those are
        // valid only while the Song lives.
        std::vector<MidiMessage> out;
        for (MidiMessage* m = first; m; m = m->next)
            if (m->kind != 0x2F)
                out.push_back(*m);
        return out;
    }
};

// Compares our song with mido's reading: same messages in the same order, times within 1 ms.
void expectMatchesOracle(const std::string& path) {
    SCOPED_TRACE(path);
    Song song(readFile(path));
    // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
    ASSERT_NE(song.first, nullptr);
    const OracleSong oracle = midoRead(path);
    const std::vector<MidiMessage> ours = song.messages();
    ASSERT_GT(oracle.events.size(), 0u);
    ASSERT_EQ(ours.size(), oracle.events.size());
    // Plain comparisons, reporting the first difference: songs hold tens of thousands of messages.
    for (size_t i = 0; i < ours.size(); ++i) {
        const MidiMessage& m = ours[i];
        const OracleEvent& e = oracle.events[i];
        // The kind is compared first because it decides what the other bytes mean. Our positions
        // are whole milliseconds while the reference gives fractions, which the slack of 1 ms
        // allows for.
        bool same = m.kind == e.kind && std::fabs(double(m.position) - e.ms) <= 1.0;
        // A tempo has no channel: its three bytes fill channel, key and velocity, and midiTempo
        // gives them back as one number of microseconds per beat.
        if (same && m.kind == 0x51)
            same = int(midiTempo(m)) == e.a;
        else if (same && m.kind == 0xE0)
            same = m.channel == e.channel && midiPitchBend(m) == e.a;
        else if (same)
            same = m.channel == e.channel && m.key == e.a && m.velocity == e.b;
        if (!same) {
            ADD_FAILURE() << "message " << i << ": ours kind " << int(m.kind) << " at " << m.position << " ms, channel "
                          << int(m.channel) << ", " << int(m.key) << " " << int(m.velocity) << "; reference kind " << e.kind
                          << " at " << e.ms << " ms, channel " << e.channel << ", " << e.a << " " << e.b;
            return;
        }
    }
}

// A MIDI file from a header (format, division) and raw track bodies.
std::vector<uint8_t> midiFile(int format, int division, const std::vector<std::vector<uint8_t>>& tracks) {
    // The track count gets one byte and each body's length two, so 255 tracks and 65535 bytes per
    // body are the limits. Nothing is added to a body: one without an end of track goes out that
    // way.
    std::vector<uint8_t> out = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, uint8_t(format), 0, uint8_t(tracks.size()), uint8_t(division >> 8), uint8_t(division)};
    for (const auto& t : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, uint8_t(t.size() >> 8), uint8_t(t.size())});
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

// One message as the loader should store it. A tempo of 1000000 has 0x0F, 0x42, 0x40 in channel,
// key and velocity; program 5 on channel 1 has 1, 5, 0.
struct Expected {
    uint32_t position;
    int kind, channel, key, velocity;
};

} // namespace

// One test per packaged song, so that the slow reference reader runs in parallel.
class PackagedSong : public testing::TestWithParam<int> {};

// Each song is skipped on its own when its file isn't there.
TEST_P(PackagedSong, MatchesTheReferenceReader) {
    char path[64];
    std::snprintf(path, sizeof path, "/usr/share/planetblupi/music/music%03d.mid", GetParam());
    if (!haveMido() || !std::filesystem::exists(path))
        SKIP_WITHOUT_TOOL() << "python3 mido or the packaged songs are not installed";
    expectMatchesOracle(path);
}

// Range leaves out its end: the parameters 0 to 9 name music000.mid to music009.mid.
INSTANTIATE_TEST_SUITE_P(MidiFileLoader, PackagedSong, testing::Range(0, 10));

TEST(MidiFileLoader, WrittenSongsMatchTheReferenceReader) {
    if (!haveMido() || !haveTool("abc2midi") || !haveTool("csvmidi"))
        SKIP_WITHOUT_TOOL() << "abc2midi, csvmidi or mido is missing";
    ScratchFolder folder;
    // Two voices with a tempo change in the middle, bends and controllers written by hand.
    folder.write("tune.abc", "X:1\nT:Test\nM:3/4\nL:1/8\nQ:1/4=96\nK:D\nV:1\n"
                             "%%MIDI program 40\nABc dcB|A2 F2 D2|[Q:1/4=140]EFG ABc|d6|]\n"
                             "V:2\n%%MIDI program 33\nD,6|A,,6|E,6|D,6|]\n");
    ASSERT_TRUE(fixtureToolRan("cd " + shellQuoted(folder.path().string()) + " && abc2midi tune.abc -o tune.mid"));
    expectMatchesOracle(folder.file("tune.mid"));

    // The tempo changes stand in track 1 and the notes in tracks 2 and 3, so the loader has to
    // apply them across tracks. The last note-off, at tick 2000, is due after 2 beats of 600 ms, 2
    // of 250 ms and 464 / 384 of a 1000 ms beat: 2908.3 ms. Velocity 0, both aftertouches and a
    // sysex are in the song as well.
    folder.write("song.csv", "0, 0, Header, 1, 3, 384\n"
                             "1, 0, Start_track\n1, 0, Tempo, 600000\n1, 768, Tempo, 250000\n1, 1536, Tempo, 1000000\n"
                             "1, 1600, End_track\n"
                             "2, 0, Start_track\n2, 0, Program_c, 0, 19\n2, 0, Control_c, 0, 7, 100\n"
                             "2, 0, Note_on_c, 0, 60, 90\n2, 100, Pitch_bend_c, 0, 9000\n2, 384, Note_off_c, 0, 60, 0\n"
                             "2, 384, Note_on_c, 0, 64, 0\n2, 900, Poly_aftertouch_c, 0, 64, 30\n"
                             "2, 1000, System_exclusive, 3, 1, 2, 247\n2, 1700, Channel_aftertouch_c, 0, 40\n"
                             "2, 1700, End_track\n"
                             "3, 0, Start_track\n3, 384, Note_on_c, 9, 36, 100\n3, 768, Note_on_c, 9, 36, 0\n"
                             "3, 1536, Note_on_c, 9, 38, 100\n3, 2000, Note_off_c, 9, 38, 64\n3, 2000, End_track\n"
                             "0, 0, End_of_file\n");
    ASSERT_EQ(runCommand("csvmidi " + shellQuoted(folder.file("song.csv")) + " " + shellQuoted(folder.file("song.mid"))), 0);
    expectMatchesOracle(folder.file("song.mid"));
}

// With division 96 and no tempo yet, 96 ticks last 500 ms. Unlike Song::messages(), this test
// reads the list with its ends of tracks: one with delta 0 leaves no message, while a delayed one
// does.
TEST(MidiFileLoader, TimingAndParsingRules) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        // Positions have no fraction: 16 ticks are 83.3 ms and are expected as 83.
        std::vector<Expected> expected;
    } cases[] = {
        {"120 bpm until a tempo, then its rate",
         midiFile(0, 96,
                  {{0x60, 0x90, 60, 100,                   // tick 96: 500 ms
                    0x00, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40, // tempo 1000000 at tick 96
                    0x60, 0x80, 60, 0,                     // tick 192: 1500 ms
                    0x00, 0xFF, 0x2F, 0}}),
         {{500, 0x90, 0, 60, 100}, {500, 0x51, 0x0F, 0x42, 0x40}, {1500, 0x80, 0, 60, 0}}},
        {"same tick: the first track first",
         midiFile(1, 96, {{0x10, 0xC1, 5, 0x00, 0xFF, 0x2F, 0}, {0x10, 0xC2, 7, 0x00, 0xFF, 0x2F, 0}}),
         {{83, 0xC0, 1, 5, 0}, {83, 0xC0, 2, 7, 0}}},
        {"velocity 0 stays a note-on; running status",
         midiFile(0, 96, {{0x00, 0x93, 60, 100, 0x60, 60, 0}}),
         {{0, 0x90, 3, 60, 100}, {500, 0x90, 3, 60, 0}}},
        {"a sysex with delta 0 is dropped; with a delta it still advances the ticks",
         midiFile(0, 96, {{0x00, 0xF0, 2, 1, 0xF7, 0x30, 0xF0, 1, 0xF7, 0x30, 0xB0, 7, 99}}),
         {{500, 0xB0, 0, 7, 99}}},
        {"a pitch bend holds one 14-bit value", midiFile(0, 96, {{0x00, 0xE0, 0x01, 0x40}}), {{0, 0xE0, 0, 0x01, 0x40}}},
        {"a delta longer than four bytes counts as 0 and the fifth byte is the status",
         midiFile(0, 96, {{0x81, 0x81, 0x81, 0x81, 0x90, 60, 1}}),
         {{0, 0x90, 0, 60, 1}}},
        {"bad data ends the track but keeps what was read",
         midiFile(1, 96, {{0x00, 0x90, 60, 1, 0x00, 0xFF, 0x2F, 1, 0, 0x00, 0x90, 61, 1}, {0x00, 0x91, 62, 1}}),
         {{0, 0x90, 0, 60, 1}, {0, 0x90, 1, 62, 1}}},
        {"a track shorter than its length ends the song before it",
         cutLastTrack(midiFile(1, 96, {{0x00, 0x90, 60, 1}, {0x00, 0x91, 62, 1}})),
         {{0, 0x90, 0, 60, 1}}},
        {"a delayed end of track is kept",
         midiFile(0, 96, {{0x00, 0x90, 60, 1, 0x60, 0xFF, 0x2F, 0}}),
         {{0, 0x90, 0, 60, 1}, {500, 0x2F, 0, 0, 0}}},
    };
    // Two cases are easy to misread. The sysex with delta 48 vanishes but its ticks count, so 48 +
    // 48 = 96 puts the controller at 500 ms; the HMP converter drops such a delta instead. And
    // after four delta bytes of 0x81 the loader gives up on the delta, takes it as 0 and reads the
    // next byte, 0x90, as the status.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Song song(c.file);
        ASSERT_NE(song.first, nullptr);
        std::vector<MidiMessage> got;
        for (MidiMessage* m = song.first; m; m = m->next)
            got.push_back(*m);
        // The sizes must agree before the loop uses one index for both lists.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].position, c.expected[i].position) << i;
            EXPECT_EQ(got[i].kind, c.expected[i].kind) << i;
            EXPECT_EQ(got[i].channel, c.expected[i].channel) << i;
            EXPECT_EQ(got[i].key, c.expected[i].key) << i;
            EXPECT_EQ(got[i].velocity, c.expected[i].velocity) << i;
        }
    }
}

TEST(MidiFileLoader, UnusableFilesGiveNoSong) {
    // This track loads with format 0 and division 96, so a file below that carries it fails for
    // the reason in its name.
    const std::vector<uint8_t> note = {0x00, 0x90, 60, 1};
    std::vector<uint8_t> wrongId = midiFile(0, 96, {note});
    wrongId[0] = 'X';
    // Offset 18 is the high byte of the track's length, after 14 bytes of file header and 4 of
    // track id; the length becomes 0x7F000004.
    std::vector<uint8_t> longTrack = midiFile(0, 96, {note});
    longTrack[18] = 0x7F; // claims about 2 GB: a track cut short is no track
    // In the SMPTE case the division 0xE728 has its top bit set, which in a MIDI header means
    // frames per second and not ticks per beat.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool song;
    } cases[] = {
        {"division 0", midiFile(0, 0, {note}), false},
        {"SMPTE timing", midiFile(0, 0xE728, {note}), false},
        {"format 3", midiFile(3, 96, {note}), false},
        {"wrong id", wrongId, false},
        {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 6}, false},
        {"no tracks", midiFile(0, 96, {}), false},
        {"only an end of track", midiFile(0, 96, {{0x00, 0xFF, 0x2F, 0}}), false},
        {"track length beyond the file", longTrack, false},
    };
    for (const Case& c : cases) {
        Song song(c.file);
        EXPECT_EQ(song.first != nullptr, c.song) << c.what;
    }
    EXPECT_EQ(loadMidiSongFromMemory(nullptr, 0), nullptr);
}

// 65535 tracks of one note each (900 KB) merge into the same song as one track of the same notes
// (their cost, against one track's: the MIDI benchmark).
TEST(MidiFileLoader, ManyTracksMergeAtTheCostOfOneTrack) {
    // The most tracks that the 16-bit count in a MIDI header can announce.
    const int count = 65535;
    const std::vector<uint8_t> many = notesAtEveryTick(count, true), one = notesAtEveryTick(count, false);
    ASSERT_LT(many.size(), 1000000u);
    for (const std::vector<uint8_t>* file : {&many, &one}) {
        Song song(*file);
        const std::vector<MidiMessage> messages = song.messages();
        ASSERT_EQ(messages.size(), size_t(count));
        for (int i = 0; i < count; ++i) {
            // Note i sits at tick i. For i = 200 that is 200 * 500 / 96 = 1041.7 ms, key 200 % 128
            // = 72 and velocity 1 + 200 / 128 % 127 = 2. The added 1 keeps the velocity off 0. A
            // pair of key and velocity comes back only after 128 * 127 = 16256 notes, so
            // neighbours swapped in the merge would show.
            const MidiMessage& m = messages[size_t(i)];
            // 120 beats per minute, 96 ticks per beat.
            if (m.kind != 0x90 || std::fabs(double(m.position) - i * 500.0 / 96) > 1.0 || m.key != i % 128 || m.velocity != 1 + i / 128 % 127) {
                ADD_FAILURE() << "message " << i << ": kind " << int(m.kind) << " at " << m.position << " ms, key " << int(m.key)
                              << ", velocity " << int(m.velocity);
                // Leaves the loop over this file's notes, so the other file is still checked.
                break;
            }
        }
    }
}
