/*
 * Builds small HMP songs byte by byte, runs them through convertHmpToMidi and checks the standard
 * MIDI bytes that come out. hmpSong makes the input, convert passes it on, and trackEvents cuts
 * one track out of the result for comparison with a handwritten list. Two tests also write the
 * result to disk for midicsv, and one of them for mido too, so that the expectations don't rest on
 * this code's own view of MIDI. Those tests are skipped when a tool they need is missing.
 */
#include "audio/audio.h"
#include "audio/hmpToMidi.h"
#include "data/entryReader.h"
#include "midiOracle.h"
#include "support/dataFolder.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

// Writes an HMP song: header with the track count and tempo, chunks of raw event bytes (or a
// chunk length given as is when `lengthOverride` is set).
struct HmpChunk {
    // A delta in HMP stores its low seven bits first and sets the top bit on its last byte: 0x80
    // is a delta of 0, and 0x02, 0x81 is 2 + 1 * 128 = 130.
    std::vector<uint8_t> events;
    // 0 means the true length, so a stored length of 0 can't be asked for through this field.
    int32_t lengthOverride = 0;
};

void putLe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Starts from a zeroed header of 904 bytes, fills in the id, the track count at 48 and the tempo
// at 56, then appends the chunks. A negative `trackCount` stands for the real number of chunks;
// another number announces tracks that aren't there.
std::vector<uint8_t> hmpSong(uint32_t bpm, const std::vector<HmpChunk>& chunks, int32_t trackCount = -1) {
    std::vector<uint8_t> out(904, 0);
    std::memcpy(out.data(), "HMIMIDIP", 8);
    putLe32(out, 48, uint32_t(trackCount < 0 ? int32_t(chunks.size()) : trackCount));
    putLe32(out, 56, bpm);
    for (const HmpChunk& c : chunks) {
        const size_t at = out.size();
        out.resize(at + 12);
        // The stored length counts the chunk's own 12 header bytes: three event bytes give 15.
        putLe32(out, at + 4, uint32_t(c.lengthOverride ? c.lengthOverride : int32_t(c.events.size() + 12)));
        out.insert(out.end(), c.events.begin(), c.events.end());
    }
    return out;
}

std::vector<uint8_t> convert(const std::vector<uint8_t>& hmp) { return convertHmpToMidi(hmp.data(), hmp.size()); }

int trackCountOf(const std::vector<uint8_t>& midi) { return EntryReader(midi.data(), midi.size()).u16beAt(10); }

// The event bytes of the n-th track (0 = the tempo track).
std::vector<uint8_t> trackEvents(const std::vector<uint8_t>& midi, int n) {
    size_t p = 14;
    // The loop has no bound of its own, so `n` must be below the number of tracks in `midi`. A
    // track's length leaves out the 8 bytes of id and length before its events, hence the `p + 8`.
    for (int t = 0;; ++t) {
        EXPECT_EQ(std::memcmp(midi.data() + p, "MTrk", 4), 0);
        const size_t length = EntryReader(midi.data(), midi.size()).u32beAt(p + 4);
        if (t == n)
            return std::vector<uint8_t>(midi.begin() + long(p + 8), midi.begin() + long(p + 8 + length));
        p += 8 + length;
    }
}

using Bytes = std::vector<uint8_t>;

} // namespace

TEST(HmpToMidi, ConvertedSongsReadAsExpectedByTheReferenceTools) {
    if (!haveTool("midicsv") || !haveMido())
        SKIP_WITHOUT_TOOL() << "midicsv or python3 mido is missing";
    // 90 beats per minute; a melody on channel 0 and a drum hit on channel 9 at tick 130. A sysex 20
    // ticks after the first note is dropped with its delta: the note ends 30 ticks after it began.
    const Bytes melody = {0x80, 0x90, 60,   100, 0x94, 0xF0, 2,  0x7E, 0xF7, 0x9E, 0x90, 60, 0,
                          0x80, 62,   90,   0x9E, 62,  0,    0x80, 0xFF, 0x2F, 0};
    // There is no end of track here, so the converter has to add one. 0xBC is a final delta byte
    // worth 60, which puts both the note's end and the added end of track at 130 + 60 = 190.
    const Bytes drums = {0x80, 0xC9, 3, 0x02, 0x81, 0x99, 36, 120, 0xBC, 36, 0};
    ScratchFolder folder;
    folder.write("song.mid", convert(hmpSong(90, {{melody}, {drums}})));

    const std::string csv = commandOutput("midicsv " + shellQuoted(folder.file("song.mid")));
    // Format 1, three tracks (the tempo track and the two chunks), 60 ticks per beat.
    EXPECT_NE(csv.find("0, 0, Header, 1, 3, 60"), std::string::npos) << csv;
    // 60000000 / 90 = 666666 microseconds per beat, without the fraction.
    EXPECT_NE(csv.find("1, 0, Tempo, 666666"), std::string::npos) << csv;
    for (const char* line : {"2, 0, Note_on_c, 0, 60, 100", "2, 30, Note_on_c, 0, 60, 0", "2, 30, Note_on_c, 0, 62, 90",
                             "2, 60, Note_on_c, 0, 62, 0", "2, 60, End_track", "3, 0, Program_c, 9, 3",
                             "3, 130, Note_on_c, 9, 36, 120", "3, 190, Note_on_c, 9, 36, 0", "3, 190, End_track"})
        EXPECT_NE(csv.find(line), std::string::npos) << line << "\n" << csv;

    const OracleSong song = midoRead(folder.file("song.mid"));
    EXPECT_EQ(song.division, 60);
    // One tick is 11.11 ms, so the drum hit at tick 130 is due at 1444.4 ms and its end at 2111.1
    // ms.
    const double msPerTick = 666.666 / 60;
    // The events of both channels in playing order. The loop below compares kind, `a` and time;
    // channels and velocities are covered by the midicsv lines above.
    struct {
        int kind, channel, a, b, tick;
    } expected[] = {{0x51, 0, 666666, 0, 0}, {0x90, 0, 60, 100, 0}, {0xC0, 9, 3, 0, 0},      {0x90, 0, 60, 0, 30},
                    {0x90, 0, 62, 90, 30},   {0x90, 0, 62, 0, 60},  {0x90, 9, 36, 120, 130}, {0x90, 9, 36, 0, 190}};
    ASSERT_EQ(song.events.size(), std::size(expected));
    for (size_t i = 0; i < song.events.size(); ++i) {
        EXPECT_EQ(song.events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(song.events[i].a, expected[i].a) << i;
        EXPECT_NEAR(song.events[i].ms, expected[i].tick * msPerTick, 0.5) << i;
    }
}

// Each case compares the whole header and the bytes of one track. The cases cut by the chunk's end
// share one rule: complete events before the cut stay, the partial one goes, and an end of track
// with delta 0 closes the track.
TEST(HmpToMidi, ConversionRules) {
    const Bytes end = {0x80, 0xFF, 0x2F, 0};
    struct Case {
        const char* what;
        Bytes hmp;
        // Tracks in the output, the tempo track included: one converted chunk gives 2, whatever
        // number the HMP header announces.
        int tracks;
        int track;      // which track to look at
        Bytes expected; // its event bytes
    } cases[] = {
        {"0 beats per minute means 120", hmpSong(0, {}), 1, 0, {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0}},
        {"90 beats per minute", hmpSong(90, {}), 1, 0, {0, 0xFF, 0x51, 3, 0x0A, 0x2C, 0x2A, 0, 0xFF, 0x2F, 0}},
        {"a delta of 130 becomes a standard quantity",
         hmpSong(120, {{{0x02, 0x81, 0x90, 60, 1}}}),
         2,
         1,
         {0x81, 0x02, 0x90, 60, 1, 0, 0xFF, 0x2F, 0}},
        {"running status repeats the status byte",
         hmpSong(120, {{{0x80, 0x90, 60, 1, 0x80, 61, 1, 0x80, 62, 1, 0x80, 0xFF, 0x2F, 0}}}),
         2,
         1,
         {0, 0x90, 60, 1, 0, 0x90, 61, 1, 0, 0x90, 62, 1, 0, 0xFF, 0x2F, 0}},
        {"a copied end of track gets nothing appended", hmpSong(120, {{end}}), 2, 1, {0, 0xFF, 0x2F, 0}},
        {"a chunk without an end of track gets one", hmpSong(120, {{{0x80, 0xC0, 5}}}), 2, 1, {0, 0xC0, 5, 0, 0xFF, 0x2F, 0}},
        {"a chunk length of 8 ends the conversion", hmpSong(120, {{end}, {end, 8}, {end}}), 2, 1, {0, 0xFF, 0x2F, 0}},
        {"a chunk longer than the file ends the conversion", hmpSong(120, {{end}, {end, 4000}}), 2, 1, {0, 0xFF, 0x2F, 0}},
        {"more tracks announced than present", hmpSong(120, {{end}}, 5), 2, 1, {0, 0xFF, 0x2F, 0}},
        {"a data byte before any status ends the track",
         hmpSong(120, {{{0x80, 60, 1, 0x80, 0x90, 60, 1}}}),
         2,
         1,
         {0, 0xFF, 0x2F, 0}},
        {"a sysex is dropped with its delta",
         hmpSong(120, {{{0x8A, 0xF0, 2, 0x7E, 0xF7, 0x85, 0x90, 60, 1, 0x83, 0xF7, 0, 0x80, 0xFF, 0x2F, 0}}}),
         2,
         1,
         {5, 0x90, 60, 1, 0, 0xFF, 0x2F, 0}},
        {"other meta events are copied",
         hmpSong(120, {{{0x80, 0xFF, 0x01, 2, 'h', 'i'}}}),
         2,
         1,
         {0, 0xFF, 0x01, 2, 'h', 'i', 0, 0xFF, 0x2F, 0}},
        {"an event cut by the chunk's end", hmpSong(120, {{{0x80, 0x90, 60}}}), 2, 1, {0, 0xFF, 0x2F, 0}},
        {"a meta event cut by the chunk's end", hmpSong(120, {{{0x80, 0xFF, 0x01, 9, 'h'}}}), 2, 1, {0, 0xFF, 0x2F, 0}},
        {"a delta cut by the chunk's end", hmpSong(120, {{{0x80, 0xC0, 1, 0x05}}}), 2, 1, {0, 0xC0, 1, 0, 0xFF, 0x2F, 0}},
    };
    // The sysex case shows how the deltas work: the 10 and the 3 disappear together with their
    // events, so the note keeps its own delta of 5 and the end of track its own 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes midi = convert(c.hmp);
        // Stops the test before 14 header bytes are taken from a shorter result.
        ASSERT_GE(midi.size(), 14u);
        EXPECT_EQ(Bytes(midi.begin(), midi.begin() + 14),
                  (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, uint8_t(c.tracks), 0, 60}));
        EXPECT_EQ(trackCountOf(midi), c.tracks);
        EXPECT_EQ(trackEvents(midi, c.track), c.expected);
    }
}

TEST(HmpToMidi, OtherInputIsNotASong) {
    // Without chunks the song is the bare header of 904 bytes, which still converts; with 903
    // bytes the header is incomplete and the result is empty.
    Bytes song = hmpSong(120, {});
    EXPECT_FALSE(convert(song).empty());
    EXPECT_TRUE(convertHmpToMidi(song.data(), 903).empty());
    // The size is right again here, so the refusal must come from the id.
    song[0] = 'X';
    EXPECT_TRUE(convert(song).empty());
    EXPECT_TRUE(convertHmpToMidi(nullptr, 0).empty());
}

// The second demo's song (the fifth game's formats) as the program makes it MIDI, read by midicsv: the
// flute's tune on channel 0 and the strings' drone on channel 1.
TEST(HmpToMidi, TheSecondDemosSongIsMidiTheReferenceToolReads) {
    if (!haveTool("midicsv"))
        SKIP_WITHOUT_TOOL() << "midicsv is missing";
    DataFolder data;
    // The archive has to be in the data folder before loadPak looks for it.
    std::filesystem::copy_file(std::string(ZEMBRA_ORVANE_DEMO_DIR) + "/MUSIC.PAK", data.path() / "MUSIC.PAK");
    int size = 0;
    uint8_t* hmp = loadPak("MUSIC", 0, &size);
    ASSERT_TRUE(hmp);
    const Bytes midi = convertHmpToMidi(hmp, size_t(size));
    // The buffer belongs to the caller. The converted song is a vector of its own, so the buffer
    // can go before the song is used.
    std::free(hmp);
    ASSERT_FALSE(midi.empty());
    data.write("song.mid", midi);
    const std::string csv = commandOutput("midicsv " + shellQuoted(data.file("song.mid")));
    for (const char* line : {"Program_c, 0, 73", "Program_c, 1, 48", "Note_on_c, 0, 69, 90", "Note_on_c, 1, 45, 70", "End_track"})
        EXPECT_NE(csv.find(line), std::string::npos) << line << "\n" << csv;
    // midicsv writes one line per event, so the newlines stand for events: far more must arrive
    // than the few looked for above.
    EXPECT_GT(std::count(csv.begin(), csv.end(), '\n'), 40) << csv;
}
