// MUX videos written by an independent python3 writer (raw and packed pictures, palettes, sound
// between them) decode to the writer's pictures; the format's corner cases are checked on records
// and files built byte by byte here.
#include "frontend/frontend.h"
#include "frontend/videoPlayback.h"

#include "support/dataFolder.h"
#include "support/logCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Stores v low byte first and drops bits above the lowest 16. It overwrites in place, so b must
// already reach at + 1.
void putU16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}
void appendU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
// Frames a payload with six bytes: the kind, a zero, and the payload's length in 32 bits, low byte
// first. The length leaves out these six bytes, so an empty payload still takes six bytes in the
// file.
void appendChunk(Bytes& file, uint8_t kind, const Bytes& payload) {
    file.push_back(kind);
    file.push_back(0);
    appendU32(file, uint32_t(payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
}
// A MUX header of 32 bytes; chunks follow at 32.
Bytes muxHeader(uint16_t rate = 22050, uint16_t width = 320, uint16_t height = 200) {
    Bytes b(32, 0);
    // Bytes 2 and 3 of the magic stay 0 from the fill; the refusal test sets byte 2 to 1 to spoil
    // it.
    b[0] = 0x07, b[1] = 0xAA;
    // Offset 4 holds where the first chunk starts. 32 is the header's own size, so chunks can
    // simply be appended.
    putU16(b, 4, 32);
    putU16(b, 14, rate);
    putU16(b, 28, width);
    putU16(b, 30, height);
    return b;
}
// A picture record: kind, start, control size, value count, then the body as given.
Bytes pictureRecord(uint8_t kind, uint32_t start, uint32_t controlSize, uint32_t valueCount, const Bytes& body) {
    // The head is 13 bytes: the kind and three 32-bit numbers. The sizes are taken as given and
    // not measured from the body, which lets a case state sizes that its body does not have.
    Bytes r{kind};
    appendU32(r, start);
    appendU32(r, controlSize);
    appendU32(r, valueCount);
    r.insert(r.end(), body.begin(), body.end());
    return r;
}
// A code word (bits from the top), as the control area stores it.
Bytes codeWord(uint32_t word) {
    // The word goes in low byte first, so 0xE0000000 is stored as 00 00 00 E0 although its codes
    // are read from the top bit down.
    Bytes b;
    appendU32(b, word);
    return b;
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reference data comes from the python writer, so the decoder is not checked against itself.
// GoogleTest builds a new fixture for each test, so a video file of one test is not there for the
// next.
class MuxVideos : public ::testing::Test {
protected:
    // Writes video n with the python writer; its frames (palette then pixels), sound and frame ends.
    void writeVideo(int n, const std::string& spec) {
        const std::string base = scratch.file("AN" + std::to_string(n));
        scratch.write("spec.json", spec);
        // The placeholder makes the folder exist before the python writer, a separate process,
        // puts its video there.
        scratch.write("cd/ORVANE/.keep", std::string());
        const std::string command = "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/muxWriter.py") + " " +
                                    shellQuoted(scratch.file("spec.json")) + " " +
                                    shellQuoted(scratch.file("cd/ORVANE/AN" + std::to_string(n) + ".MUX")) + " " +
                                    shellQuoted(base + ".bin") + " " + shellQuoted(base + ".sound") + " " +
                                    shellQuoted(base + ".ends");
        ASSERT_EQ(runCommand(command), 0);
        shown = scratch.read("AN" + std::to_string(n) + ".bin");
        sound = scratch.read("AN" + std::to_string(n) + ".sound");
        std::istringstream ends(scratch.readText("AN" + std::to_string(n) + ".ends"));
        // A test may write several videos through one fixture, so the ends of the previous one
        // must go before new ones are appended.
        frameEnds.clear();
        for (uint64_t e; ends >> e;)
            frameEnds.push_back(e);
    }
    DataFolder scratch;
    Bytes shown, sound;
    // The length of the sound, in bytes, that has come before the end of each frame; sound after
    // the last frame has no entry.
    std::vector<uint64_t> frameEnds;
};

TEST_F(MuxVideos, FramesEqualTheWritersPicturesInEveryPictureKind) {
    struct Case {
        int video;
        const char* spec;
        int32_t rate;
    };
    // The two specs take the picture kinds in opposite orders. A rate of 0 must open as 11111,
    // while 22050 comes through unchanged.
    const std::vector<Case> cases = {
        {3, R"({"frames": 8, "seed": 3, "rate": 0, "kinds": [0, 2, 4, 6], "emptyFrames": [5]})", 11111},
        {4, R"({"frames": 5, "seed": 9, "rate": 22050, "kinds": [6, 4, 2, 0], "firstChunk": 60})", 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        writeVideo(c.video, c.spec);
        MuxVideo mux;
        ASSERT_TRUE(openMuxVideo(c.video, mux, false));
        EXPECT_EQ(mux.path, "cd/ORVANE/AN" + std::to_string(c.video) + ".MUX");
        EXPECT_EQ(mux.soundRate, c.rate);
        EXPECT_TRUE(mux.sound == sound);
        EXPECT_EQ(mux.frameEnds, frameEnds);
        MuxFrameWalk walk;
        startMuxFrameWalk(mux, walk);
        size_t frame = 0;
        for (; nextMuxFrame(mux, walk); ++frame) {
            // Each frame takes 768 + 64000 = 64768 bytes of the reference. The fatal check comes
            // before the pointer is formed, so a walk that gives too many frames stops here and
            // does not read past the reference.
            ASSERT_LE((frame + 1) * (768 + 64000), shown.size());
            const uint8_t* expected = shown.data() + frame * (768 + 64000);
            EXPECT_TRUE(std::equal(walk.palette.begin(), walk.palette.end(), expected)) << "palette of frame " << frame;
            EXPECT_TRUE(std::equal(walk.frame.begin(), walk.frame.end(), expected + 768)) << "pixels of frame " << frame;
        }
        // The loop counts a frame only after nextMuxFrame has returned true, so this also catches
        // a walk that ends early.
        EXPECT_EQ(frame, frameEnds.size());
        EXPECT_FALSE(nextMuxFrame(mux, walk)) << "the end stays the end";
    }
}

TEST_F(MuxVideos, OpeningRefusesWhatIsNotAVideoOfThisGame) {
    struct Case {
        const char* name;
        Bytes file;
        bool opens;
        const char* logLine; // null: nothing logged
    };
    Bytes otherMagic = muxHeader();
    otherMagic[2] = 0x01;
    // The header alone is 32 bytes long and its first chunk is stated at 32, so the offset equals
    // the file size and no chunk can be read.
    Bytes firstChunkPastEnd = muxHeader();
    putU16(firstChunkPastEnd, 4, 32);
    const std::vector<Case> cases = {
        {"magic 07 AA 01 00", otherMagic, false, "[MAIN] Orvane video cd/ORVANE/AN5.MUX: not a MUX video\n"},
        {"shorter than a header", Bytes(31, 0), false, "[MAIN] Orvane video cd/ORVANE/AN5.MUX: not a MUX video\n"},
        {"320 x 240", muxHeader(22050, 320, 240), false, nullptr},
        {"first chunk at the end of the file", firstChunkPastEnd, false, nullptr},
        {"no frames", muxHeader() + Bytes{4, 0, 0, 0, 0, 0}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch.write("cd/ORVANE/AN5.MUX", c.file);
        MuxVideo mux;
        // A new capture for each case keeps an earlier case's log line out of this comparison.
        LogCapture log;
        EXPECT_EQ(openMuxVideo(5, mux, false), c.opens);
        const std::string text = log.text();
        if (c.logLine)
            EXPECT_EQ(text, c.logLine);
        else
            EXPECT_EQ(text, "");
    }
    MuxVideo mux;
    LogCapture log;
    // AN6 is not written in this test. Of the two calls only the first, with false, may log, so
    // exactly one line is expected from both.
    EXPECT_FALSE(openMuxVideo(6, mux, false));
    EXPECT_FALSE(openMuxVideo(6, mux, true));
    EXPECT_EQ(log.text(), "[MAIN] Orvane video cd/ORVANE/AN6.MUX not found\n") << "quiet says nothing";
}

TEST_F(MuxVideos, TheWalkRepeatsAFrameWithoutPictureAndIgnoresAShortPalette) {
    Bytes file = muxHeader();
    Bytes palette(768);
    // The values wrap at 256, for example entry 37 is 259 - 256 = 3.
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = uint8_t(i * 7);
    appendChunk(file, 101, palette);
    appendChunk(file, 100, pictureRecord(0, 100, 4, 1, codeWord(0xE0000000) + Bytes{42})); // 1110: three pixels
    appendChunk(file, 6, Bytes(300, 128));
    appendChunk(file, 5, {});
    // Were this palette taken, the second frame's palette would differ from the first one's and
    // the check in the loop below would fail.
    appendChunk(file, 112, Bytes(767, 9)); // one byte short of a palette
    appendChunk(file, 5, {});
    appendChunk(file, 7, Bytes(50, 128));
    file.push_back(5); // a chunk whose payload runs past the end ends the walk
    file.push_back(0);
    appendU32(file, 1000);
    scratch.write("cd/ORVANE/AN7.MUX", file);
    MuxVideo mux;
    ASSERT_TRUE(openMuxVideo(7, mux, false));
    // All 300 bytes of chunk 6 come before the first frame end and no sound lies between the two,
    // so both ends are 300. The 50 bytes of chunk 7 follow the last end and count only in the
    // total of 350.
    EXPECT_EQ(mux.frameEnds, (std::vector<uint64_t>{300, 300}));
    EXPECT_EQ(mux.sound.size(), 350u);
    MuxFrameWalk walk;
    startMuxFrameWalk(mux, walk);
    std::vector<Bytes> frames;
    while (nextMuxFrame(mux, walk)) {
        // The walk reuses its frame buffer, so each picture is copied to be compared after the
        // loop.
        frames.push_back(walk.frame);
        EXPECT_TRUE(walk.palette == palette);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[1] == frames[0]);
    EXPECT_EQ(frames[0][99], 0);
    EXPECT_EQ(frames[0][100], 42);
    EXPECT_EQ(frames[0][102], 42);
    EXPECT_EQ(frames[0][103], 0);
}

// Three cases turn on sizes. A control size of 4 and 9 values need 13 bytes where the body has 5.
// 0xFFFFFFF0 + 0x20 wraps to 16 in 32 bits, which would seem to fit the body of 40 bytes. Twelve
// bytes are one short of a record's head.
TEST(MuxPictures, RecordsWriteTheirRunsAndNoMore) {
    struct Case {
        const char* name;
        Bytes record;
        std::vector<std::pair<int, int>> runs; // first pixel, value, in order; the others stay 0xEE
        std::vector<int> ends;                 // one past the last pixel of each run
    };
    // Code 10 takes a nibble, high one first, and adds 4; a nibble of 0 takes a whole byte and
    // adds 20. So 0xA0000000, which is 10 10, with 0x30 and 5 gives 3 + 4 = 7 pixels, then 5 + 20
    // = 25, ending at 32. These extra bytes lie in the control area and count in its size. A skip
    // uses up no value: after 200 skipped pixels the single value 5 lands on pixel 200.
    const std::vector<Case> cases = {
        {"start 63 990 and a run of 20 writes 10 pixels",
         pictureRecord(0, 63990, 6, 1, codeWord(0x80000000) + Bytes{0x00, 0x00, 9}),
         {{63990, 9}},
         {64000}},
        {"start 64 000 writes nothing", pictureRecord(0, 64000, 4, 1, codeWord(0) + Bytes{9}), {}, {}},
        {"10 with 0x30 is a run of 7, the pending 0 then takes a further byte",
         pictureRecord(0, 0, 6, 2, codeWord(0xA0000000) + Bytes{0x30, 5, 1, 2}),
         {{0, 1}, {7, 2}},
         {7, 32}},
        {"1111 is a run of 4 in kind 0", pictureRecord(0, 10, 4, 2, codeWord(0xF0000000) + Bytes{3, 4}), {{10, 3}, {14, 4}}, {14, 15}},
        {"1111 then 0 is a run of 4 in kind 2", pictureRecord(2, 10, 4, 1, codeWord(0xF0000000) + Bytes{3}), {{10, 3}}, {14}},
        {"11111 with 200 skips 200 pixels in kind 2",
         pictureRecord(2, 0, 5, 1, codeWord(0xF8000000) + Bytes{200, 5}),
         {{200, 5}},
         {201}},
        {"codes past the control area read as 0: runs of 1",
         pictureRecord(0, 0, 0, 3, Bytes{7, 8, 9}),
         {{0, 7}, {1, 8}, {2, 9}},
         {1, 2, 3}},
        {"a raw body shorter than its sizes is ignored", pictureRecord(0, 0, 4, 9, codeWord(0) + Bytes{1}), {}, {}},
        {"sizes whose sum wraps in 32 bits are ignored",
         pictureRecord(0, 0, 0xFFFFFFF0u, 0x20, Bytes(40, 0)),
         {},
         {}},
        {"a packed record asking for more than any frame holds is ignored",
         pictureRecord(4, 0, 0x7FFFFFFF, 0x7FFFFFFF, Bytes(16, 0xFF)),
         {},
         {}},
        {"twelve bytes are not a record", Bytes(12, 0), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case writes 0xEE, so a pixel touched outside the expected runs shows up.
        Bytes frame(64000, 0xEE);
        loadMuxFrame(c.record.data(), c.record.size(), frame);
        Bytes expected(64000, 0xEE);
        for (size_t k = 0; k < c.runs.size(); ++k)
            std::fill(expected.begin() + c.runs[k].first, expected.begin() + c.ends[k], uint8_t(c.runs[k].second));
        // Only the first wrong pixel is reported, since one misplaced run could otherwise give
        // thousands of failures.
        for (size_t p = 0; p < frame.size(); ++p)
            if (frame[p] != expected[p]) {
                ADD_FAILURE() << "pixel " << p << " is " << int(frame[p]) << ", not " << int(expected[p]);
                break;
            }
    }
    // The record has a whole head and states no control bytes or values, so its kind is the only
    // thing left to refuse.
    Bytes frame(64000, 0);
    const Bytes unknown = pictureRecord(3, 0, 0, 0, Bytes{});
    EXPECT_EQ(captureLog([&] { loadMuxFrame(unknown.data(), unknown.size(), frame); }),
              "[MAIN] Orvane video: picture of kind 3 not known\n");
}

// Flags are read from the top bit, and the lowest set bit closes the word. 0xA0000000 is thus 1
// for literals, 0 for a back reference, then the closing bit. Each flag takes a nibble, high one
// first: literals number the nibble + 1, copied bytes the nibble + 2. With 0x13 that is two
// literals, a and b, then 3 + 2 = 5 bytes from distance 1, seven in all.
TEST(MuxPictures, UnpackingCopiesLiteralsAndBackReferences) {
    struct Case {
        const char* name;
        Bytes packed;
        size_t size;
        Bytes expected;
    };
    // Flag word 0x60000000: flags 0, 1 (literal), then the closing bit.
    const std::vector<Case> cases = {
        {"a literal, then distance 1 with count nibble 3 repeats the last byte five times",
         codeWord(0xA0000000) + Bytes{0x13, 'a', 'b', 1},
         7,
         {'a', 'b', 'b', 'b', 'b', 'b', 'b'}},
        {"distance 0 gives zeros", codeWord(0xA0000000) + Bytes{0x03, 'x', 0}, 6, {'x', 0, 0, 0, 0, 0}},
        {"a distance past the output gives zeros", codeWord(0xA0000000) + Bytes{0x00, 'x', 9}, 3, {'x', 0, 0}},
        {"a short distance repeats a pattern", codeWord(0xA0000000) + Bytes{0x12, 'a', 'b', 2}, 6, {'a', 'b', 'a', 'b', 'a', 'b'}},
        {"the output is cut to the size asked for", codeWord(0x80000001) + Bytes{0x30, 1, 2, 3, 4}, 2, {1, 2}},
        {"a stream that ends early is filled with zeros", codeWord(0xC0000000) + Bytes{0x10, 1, 2}, 5, {1, 2, 0, 0, 0}},
        {"a word with only its top bit set carries no flag", codeWord(0x80000000) + Bytes{0x10, 1, 2}, 2, {0, 0}},
        {"nothing to unpack", Bytes{}, 3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole vectors checks the length too: the result must have exactly the size
        // asked for, even when the stream is empty or holds more.
        EXPECT_EQ(unpackMux(c.packed.data(), c.packed.size(), c.size), c.expected);
    }
}

} // namespace
