// Smacker videos written by an independent python3 writer decode to what ffmpeg shows and plays;
// headers, palette commands, sound chunks and trees are checked on bytes built here.
#include "frontend/frontend.h"
#include "frontend/videoPlayback.h"

#include "support/dataFolder.h"
#include "support/logCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first, the byte order of the file format: 0x12345678 is stored as 78 56 34 12.
void appendU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
// Overwrites four bytes that must already exist; the vector doesn't grow.
void putU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// A file with empty trees (one byte of zero bits) and the frames given, each with its type byte.
struct HandMade {
    // These are the values the header states. frames is kept apart from the number of entries in
    // stored, so that a header can promise more frames than the file has.
    int32_t width = 64, height = 48, frames = 1, rate = 100;
    uint32_t flags = 0, track0 = 0;
    const char* signature = "SMK2";
    std::vector<std::pair<uint8_t, Bytes>> stored; // type byte, frame data (a multiple of 4 bytes)

    // Puts the parts in file order: the 104-byte header, a four-byte size for each frame, a type
    // byte for each frame, the trees, then the frame data. One frame of 4 bytes gives 104 + 4 + 1
    // + 1 + 4 = 114 bytes.
    Bytes bytes() const {
        Bytes b(104, 0);
        std::copy(signature, signature + 4, b.begin());
        putU32(b, 4, uint32_t(width));
        putU32(b, 8, uint32_t(height));
        putU32(b, 12, uint32_t(frames));
        putU32(b, 16, uint32_t(rate));
        putU32(b, 20, flags);
        // The size of the trees in bytes. It has to agree with the single byte pushed after the
        // type bytes, or the frame data would be looked for in the wrong place.
        putU32(b, 52, 1);
        putU32(b, 72, track0);
        for (const auto& frame : stored)
            appendU32(b, uint32_t(frame.second.size()));
        for (const auto& frame : stored)
            b.push_back(frame.first);
        b.push_back(0); // the trees
        for (const auto& frame : stored)
            b.insert(b.end(), frame.second.begin(), frame.second.end());
        return b;
    }
};

// Bits least significant first, as the format stores them.
struct BitWriter {
    // A new byte is started whenever count reaches a multiple of 8. put(5, 3) and then put(1, 1)
    // set bits 0, 2 and 3, which makes 0x0D.
    Bytes out;
    size_t count = 0;
    void put(uint32_t value, int n) {
        for (int i = 0; i < n; ++i, ++count) {
            if (count % 8 == 0)
                out.push_back(0);
            out.back() |= uint8_t(((value >> i) & 1) << (count % 8));
        }
    }
};

// A packed sound chunk's payload: `samples` samples, a delta tree of one leaf, the first sample.
Bytes packedSound(uint32_t samples, uint8_t delta, uint8_t first, bool hasData = true) {
    // A tree of one leaf needs no bits to choose it, so the same delta is added for each further
    // sample and the chunk stays 7 bytes long whatever count it states: 4 for the count and 22
    // bits in 3 bytes.
    Bytes payload;
    appendU32(payload, samples);
    BitWriter bits;
    // With hasData false the remaining bits are written all the same; the decoder has to stop at
    // this one.
    bits.put(hasData, 1);
    bits.put(0, 2); // mono, 8-bit
    bits.put(1, 1); // the tree: present, one leaf
    bits.put(0, 1);
    bits.put(delta, 8);
    bits.put(0, 1);
    bits.put(first, 8);
    payload.insert(payload.end(), bits.out.begin(), bits.out.end());
    return payload;
}

// The scratch folder plays the game's data folder, so openSmackerVideo finds a written video by
// its number.
class SmackerVideos : public ::testing::Test {
protected:
    // Writes ANIM2D/AN<n>.SMK with the python writer.
    void writeVideo(int n, const std::string& spec) {
        scratch.write("spec.json", spec);
        // An empty file that brings the ANIM2D folder into being before the writer puts a video
        // there.
        scratch.write("ANIM2D/.keep", std::string());
        ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/smackerWriter.py") + " " +
                             shellQuoted(scratch.file("spec.json")) + " " +
                             shellQuoted(scratch.file("ANIM2D/AN" + std::to_string(n) + ".SMK"))),
                  0);
    }
    // Returns the raw bytes ffmpeg writes for the given output options. The check is an EXPECT
    // because gtest's ASSERT macros can't be used in a function that returns a value.
    Bytes ffmpeg(const std::string& file, const std::string& output) {
        const std::string out = scratch.file("ffmpeg.out");
        EXPECT_EQ(runCommand("ffmpeg -v error -y -i " + shellQuoted(scratch.file(file)) + " " + output + " -y " +
                             shellQuoted(out) + " 2>/dev/null"),
                  0);
        return scratch.read("ffmpeg.out");
    }
    DataFolder scratch;
};

// Compares every pixel and every sample with ffmpeg's. The sound is decoded twice, once alone and
// once along with the pictures, and both must agree.
TEST_F(SmackerVideos, FramesAndSoundEqualWhatFfmpegDecodes) {
    struct Case {
        const char* spec;
        bool hasSound; // an 8-bit mono track 0
    };
    // The 16-bit video does have a track, but its expected sound is empty, as for the one without
    // any.
    const std::vector<Case> cases = {
        {R"({"width": 320, "height": 200, "frames": 4, "rate": -5000, "seed": 7, "sound": "raw", "soundRate": 22050})", true},
        {R"({"width": 96, "height": 64, "frames": 10, "rate": 66, "seed": 2, "ring": true, "sound": "packed",
             "soundRate": 11025, "otherTrack": true})",
         true},
        {R"({"width": 40, "height": 12, "frames": 6, "rate": 0, "seed": 5, "sound": "16bit", "soundRate": 8000})", false},
        {R"({"width": 8, "height": 4, "frames": 3, "rate": 100, "seed": 13, "sound": "none"})", false},
    };
    int n = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        writeVideo(++n, c.spec);
        SmackerVideo video;
        std::string path;
        ASSERT_TRUE(openSmackerVideo(n, video, path, false));
        EXPECT_EQ(path, "ANIM2D/AN" + std::to_string(n) + ".SMK");
        // Decoding all the sound must leave the video at its first frame, since the loop below
        // counts the pictures from 0.
        const Bytes pcm = decodeAllSmackerAudio(video);
        if (c.hasSound)
            EXPECT_TRUE(pcm == ffmpeg(path, "-map 0:a:0 -f u8 -ac 1")) << pcm.size() << " samples";
        else
            EXPECT_TRUE(pcm.empty());
        const Bytes shown = ffmpeg(path, "-map 0:v:0 -f rawvideo -pix_fmt rgb24");
        // rgb24 has three bytes a pixel: 320 x 200 makes 192000 bytes a frame.
        const size_t frameBytes = size_t(video.width) * size_t(video.height) * 3;
        Bytes sound;
        int frame = 0;
        for (; video.decodeFrame(sound, true); ++frame) {
            // Keeps std::equal from reading past ffmpeg's output if more frames are decoded than
            // it wrote.
            ASSERT_LE((frame + 1) * frameBytes, shown.size());
            Bytes rgb;
            // The decoded frame holds palette indices; they are looked up in the palette as it
            // stands at this frame, which may differ from the next one's.
            for (uint8_t p : video.frame)
                rgb.insert(rgb.end(), &video.palette[p * 3], &video.palette[p * 3] + 3);
            EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), shown.begin() + long(frame * frameBytes))) << "frame " << frame;
        }
        EXPECT_EQ(frame, video.frameCount) << "the ring frame is not decoded";
        EXPECT_TRUE(sound == pcm) << "the sound decodes the same with the pictures";
    }
}

// Each case changes one thing in a small valid file, so a refusal can be put down to that change.
TEST_F(SmackerVideos, HeadersAreReadOrRefused) {
    struct Case {
        const char* name;
        HandMade file;
        bool opens;
        double fps;
        int32_t audioRate;
    };
    // The frame is stored before the change is applied, so a change can override anything, the
    // frames included.
    auto with = [](auto change) {
        HandMade h;
        h.stored = {{0, Bytes(4, 0)}};
        change(h);
        return h;
    };
    // A positive rate is the milliseconds of a frame, a negative one counts hundredths of a
    // millisecond: 5000 of them are 50 ms, so 20 fps. In track0 the low bits hold the sample rate
    // and the high ones the format; a track other than 8-bit mono leaves audioRate at 0 but the
    // video still opens. A promise of 1000 frames needs 5000 bytes of tables, which the 114-byte
    // file lacks.
    const std::vector<Case> cases = {
        {"66 ms a frame", with([](HandMade& h) { h.rate = 66; }), true, 1000.0 / 66, 0},
        {"-5000: 20 fps", with([](HandMade& h) { h.rate = -5000; }), true, 20.0, 0},
        {"0: 10 fps", with([](HandMade& h) { h.rate = 0; }), true, 10.0, 0},
        {"640 x 480", with([](HandMade& h) { h.width = 640, h.height = 480; }), true, 10.0, 0},
        {"642 x 480", with([](HandMade& h) { h.width = 642, h.height = 480; }), false, 0, 0},
        {"8192 x 200", with([](HandMade& h) { h.width = 8192, h.height = 200; }), false, 0, 0},
        {"interlaced", with([](HandMade& h) { h.flags = 2; }), false, 0, 0},
        {"doubled", with([](HandMade& h) { h.flags = 4; }), false, 0, 0},
        {"SMK4", with([](HandMade& h) { h.signature = "SMK4"; }), false, 0, 0},
        {"no frames", with([](HandMade& h) { h.frames = 0; }), false, 0, 0},
        {"tables past the end", with([](HandMade& h) { h.frames = 1000; }), false, 0, 0},
        {"8-bit mono sound", with([](HandMade& h) { h.track0 = 0x40000000 | 22050; }), true, 10.0, 22050},
        {"16-bit sound: silent", with([](HandMade& h) { h.track0 = 0x60000000 | 22050; }), true, 10.0, 0},
        {"stereo sound: silent", with([](HandMade& h) { h.track0 = 0x50000000 | 22050; }), true, 10.0, 0},
        {"no sound", with([](HandMade& h) { h.track0 = 22050; }), true, 10.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmackerVideo video;
        EXPECT_EQ(video.open(c.file.bytes()), c.opens);
        if (!c.opens)
            continue;
        EXPECT_NEAR(video.framesPerSecond, c.fps, 1e-9);
        EXPECT_EQ(video.audioRate, c.audioRate);
    }
    SmackerVideo video;
    // One byte less than the header.
    EXPECT_FALSE(video.open(Bytes(103, 0)));

    // Flag 1 adds a ring frame after the ten counted ones. Its size is in the table, so eleven are
    // stored and listed, but ten are decoded.
    HandMade ring;
    ring.frames = 10;
    ring.flags = 1;
    for (int i = 0; i < 11; ++i)
        ring.stored.push_back({0, Bytes(4, 0)});
    ASSERT_TRUE(video.open(ring.bytes()));
    EXPECT_EQ(video.frameSizes.size(), 11u);
    Bytes sound;
    int frames = 0;
    while (video.decodeFrame(sound, true))
        ++frames;
    EXPECT_EQ(frames, 10);
}

// The second frame's palette is built from the first's, so the test keeps a copy in between and
// checks each kind of command against it.
TEST_F(SmackerVideos, PaletteCommandsSkipCopyAndSetEntries) {
    HandMade h;
    h.frames = 3;
    // The first byte counts the chunk in units of four bytes, itself included: 1 + 16 * 3 + 3 = 52
    // = 13 * 4.
    Bytes first{13}; // 52 bytes: entries 0 to 15, then skips
    for (int e = 0; e < 16; ++e)
        first.insert(first.end(), {uint8_t(e), uint8_t(e + 16), uint8_t(e + 32)});
    first.insert(first.end(), 3, 0x80);
    // Skip two, copy six from entry 10, set one (the top bits of a component are dropped), skips.
    const Bytes second{3, 0x81, 0x45, 10, 63, 32 | 0xC0, 0, 0x80, 0x80, 0x80, 0x80, 0x80};
    // Type byte 1 says that the frame begins with a palette chunk. The third frame's chunk states
    // length 0, which can't even hold its own length byte.
    h.stored = {{1, first}, {1, second}, {1, Bytes{0, 0, 0, 0}}};
    SmackerVideo video;
    ASSERT_TRUE(video.open(h.bytes()));
    Bytes sound;
    ASSERT_TRUE(video.decodeFrame(sound, true));
    // Widens six bits to eight by repeating the top ones below: 63 becomes 255, 32 becomes 128 + 2
    // = 130 and 47 becomes 188 + 2 = 190.
    auto expand = [](int v) { return uint8_t(v << 2 | v >> 4); };
    Bytes before = video.palette;
    EXPECT_EQ(before[15 * 3 + 2], expand(47));
    ASSERT_TRUE(video.decodeFrame(sound, true));
    for (int e : {0, 1})
        EXPECT_TRUE(std::equal(&video.palette[e * 3], &video.palette[e * 3] + 3, &before[e * 3])) << "entry " << e << " skipped";
    // The copy command 0x45 moves six entries from 10 on, so entry e gets the old entry e + 8.
    for (int e = 2; e < 8; ++e)
        EXPECT_TRUE(std::equal(&video.palette[e * 3], &video.palette[e * 3] + 3, &before[(e + 8) * 3])) << "entry " << e << " copied";
    EXPECT_EQ(Bytes(&video.palette[8 * 3], &video.palette[8 * 3] + 3), (Bytes{255, 130, 0}));
    EXPECT_TRUE(std::equal(&video.palette[9 * 3], &video.palette[9 * 3] + 3, &before[9 * 3]));
    EXPECT_FALSE(video.decodeFrame(sound, true)) << "a palette chunk of length 0 ends the video";
}

// Calls the sound decoder without opening a file, so the fields it relies on are set by hand.
TEST_F(SmackerVideos, PackedSoundChunksAndTheirLimits) {
    SmackerVideo video;
    video.audioRate = 22050;
    video.audioPacked = true;
    video.framesPerSecond = 10;
    video.frameCount = 1; // the track may hold 0.1 s and one more second: 24 255 samples
    struct Case {
        const char* name;
        Bytes payload;
        size_t before; // samples already gathered
        bool result;
        Bytes appended;
    };
    // In the second case the samples run 100, then 300 - 256 = 44, then 244. In the last, 24000
    // gathered and 1000 more would make 25000, above the 24255 allowed.
    const std::vector<Case> cases = {
        {"one sample", packedSound(1, 9, 0x5A), 0, true, {0x5A}},
        {"deltas wrap round", packedSound(3, 200, 100), 0, true, {100, 44, 244}},
        {"no data", packedSound(5, 1, 1, false), 0, true, {}},
        {"a count of 0", packedSound(0, 1, 1), 0, false, {}},
        {"under four bytes", Bytes{1, 0, 0}, 0, false, {}},
        {"more than four frames' samples", packedSound(65537, 0, 0), 0, false, {}},
        {"past the length of the video", packedSound(1000, 0, 0), 24000, false, {}},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(c.before, 0x80);
        EXPECT_EQ(video.decodeAudio(c.payload.data(), c.payload.size(), out), c.result);
        // Compares what lies behind the samples already gathered; a refused chunk must add
        // nothing, not even a part.
        EXPECT_TRUE(Bytes(out.begin() + long(c.before), out.end()) == c.appended);
    }
    // All the cases share one video object, so this also shows that it remembers having told of
    // it.
    EXPECT_EQ(countOf(log.text(), "more than the video can hold; dropped\n"), 1) << "one line for the video";
}

TEST_F(SmackerVideos, EscapeLeavesAndLongRunsOfBlocks) {
    // A tree with leaves 5 (0), 7 (10) and the escape of index 1 (11): read 5, 7, 5, then the escape.
    BigTree tree;
    // A node holds its child for bit 0, its child for bit 1, a value and an escape index; -1 means
    // no child or no escape. An escape gives back a recent value: after 5, 7, 5 index 0 would be
    // the last 5 and index 1 the 7 before it.
    tree.nodes = {{1, 2, 0, -1}, {-1, -1, 5, -1}, {3, 4, 0, -1}, {-1, -1, 7, -1}, {-1, -1, 0, 1}};
    const Bytes codes{0x32}; // bits 0, 1 0, 0, 1 1
    SmackerBitReader bits(codes.data(), codes.size());
    std::vector<int> values;
    for (int i = 0; i < 4; ++i)
        values.push_back(tree.decode(bits));
    EXPECT_EQ(values, (std::vector<int>{5, 7, 5, 7}));

    // Run index 60 covers 256 blocks; the one-block runs after it fill the rest of 16 x 17 blocks.
    SmackerVideo video;
    // 64 x 68 pixels are 16 x 17 = 272 blocks, 16 more than the longest run here covers. The video
    // is opened first so that the frame has its size when the tree is replaced.
    HandMade h;
    h.width = 64, h.height = 68;
    h.stored = {{0, Bytes(4, 0)}};
    ASSERT_TRUE(video.open(h.bytes()));
    // A type value holds the kind of block in its low two bits, the run index in the next six and
    // the colour above them. Bit 0 chooses the run of 256 blocks in colour 9, bit 1 a single block
    // in colour 4.
    video.typeTree.nodes = {{1, 2, 0, -1}, {-1, -1, 3 | 60 << 2 | 9 << 8, -1}, {-1, -1, 3 | 0 << 2 | 4 << 8, -1}};
    // Read from the lowest bit: one 0 and then 7 + 8 + 1 = 16 ones, exactly the 256 + 16 blocks of
    // the picture.
    const Bytes picture{0xFE, 0xFF, 0x01};
    video.decodeVideo(picture.data(), picture.size());
    // Looks at the top left pixel of each block. Block 256 starts the last row at x 0, y 64, where
    // the colour has to change from 9 to 4.
    for (int block = 0; block < 272; ++block) {
        const int x = block % 16 * 4, y = block / 16 * 4;
        ASSERT_EQ(video.frame[size_t(y * 64 + x)], block < 256 ? 9 : 4) << "block " << block;
    }
}

} // namespace
