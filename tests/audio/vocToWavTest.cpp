// VOC to WAVE: sox-written files compared sample by sample, and the block rules.
#include "audio/vocToWav.h"
#include "audio/audio.h"
#include "data/entryReader.h"
#include "mixer/mixer.h"
#include "support/logCapture.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Holds the fields of one converted file: the header numbers and the bytes behind them. When the
// conversion is refused, ok stays false and all else keeps its zero or empty default, so a test
// has to check ok before it trusts a zero.
struct Wave {
    bool ok = false;
    uint16_t channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0, byteRate = 0, riffSize = 0, dataSize = 0;
    std::vector<uint8_t> samples;
};

// Runs the converter once, checks the parts of the header that are the same for every result and
// copies the rest into a Wave. The checks are EXPECTs because gtest's fatal ASSERTs cannot be used
// in a function that returns a value.
Wave convert(const std::vector<uint8_t>& voc) {
    Wave w;
    uint8_t* out = nullptr;
    size_t size = 0;
    w.ok = convertVocToWav(voc.data(), voc.size(), &out, &size);
    // A refusal must leave a null pointer and size 0, so there is nothing to free on this path.
    if (!w.ok) {
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(size, 0u);
        return w;
    }
    EXPECT_GE(size, 44u);
    EXPECT_EQ(std::memcmp(out, "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(out + 8, "WAVEfmt ", 8), 0);
    EntryReader header(out, size);
    EXPECT_EQ(header.u32At(16), 16u);
    EXPECT_EQ(header.u16At(20), 1u);
    EXPECT_EQ(std::memcmp(out + 36, "data", 4), 0);
    w.riffSize = header.u32At(4);
    w.channels = header.u16At(22);
    w.rate = header.u32At(24);
    w.byteRate = header.u32At(28);
    w.blockAlign = header.u16At(32);
    w.bits = header.u16At(34);
    w.dataSize = header.u32At(40);
    // The RIFF size leaves out its own first 8 bytes and the data size leaves out the whole
    // 44-byte header. Three samples make a 47-byte file with sizes 39 and 3; an odd count gets no
    // padding byte.
    EXPECT_EQ(w.riffSize, size - 8);
    EXPECT_EQ(w.dataSize, size - 44);
    w.samples.assign(out + 44, out + size);
    // The caller owns the buffer and releases it with free, so the converter has to allocate it to
    // match. The samples were copied out just before.
    std::free(out);
    return w;
}

// A VOC header (data offset 26) followed by the given blocks.
std::vector<uint8_t> voc(const std::vector<std::vector<uint8_t>>& blocks, uint16_t dataOffset = 26) {
    // Bytes 22 to 25 stay zero, so every test that expects success also requires the converter to
    // accept a header with nothing in them.
    std::vector<uint8_t> v(26, 0);
    // The signature is 19 letters and spaces plus the byte 0x1A, 20 bytes in all; the string's
    // closing zero is not copied.
    std::memcpy(v.data(), "Creative Voice File\x1A", 20);
    // The offset is stored low byte first. It changes this field alone: the blocks still start at
    // byte 26, so another value makes the header disagree with the data.
    v[20] = uint8_t(dataOffset);
    v[21] = uint8_t(dataOffset >> 8);
    for (const auto& b : blocks)
        v.insert(v.end(), b.begin(), b.end());
    return v;
}

// Builds a block from its type byte, a 24-bit length with the low byte first, and the body.
// lengthDelta makes the stored length differ from the real one: 3 body bytes with +10 claim 13.
std::vector<uint8_t> block(uint8_t type, const std::vector<uint8_t>& body, int lengthDelta = 0) {
    const uint32_t n = uint32_t(int(body.size()) + lengthDelta);
    std::vector<uint8_t> b = {type, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16)};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The type 9 body starts with 12 bytes: rate (4), bits, channels, codec (2) and four zeros. The
// samples follow, so without samples the block is exactly 12 bytes long.
std::vector<uint8_t> type9(uint32_t rate, uint8_t bits, uint8_t channels, uint16_t codec, const std::vector<uint8_t>& s) {
    std::vector<uint8_t> body = {uint8_t(rate),
                                 uint8_t(rate >> 8),
                                 uint8_t(rate >> 16),
                                 uint8_t(rate >> 24),
                                 bits,
                                 channels,
                                 uint8_t(codec),
                                 uint8_t(codec >> 8),
                                 0,
                                 0,
                                 0,
                                 0};
    body.insert(body.end(), s.begin(), s.end());
    return block(9, body);
}

struct SoxVoc : ::testing::Test {
    void SetUp() override {
        if (!haveTool("sox"))
            SKIP_WITHOUT_TOOL() << "sox missing";
    }
    ScratchFolder folder;
};

TEST_F(SoxVoc, eightBitMonoMatchesSoxSampleBySample) {
    for (int rate : {8000, 11025, 22050}) {
        const std::string in = folder.file("a" + std::to_string(rate) + ".voc");
        const std::string raw = in + ".u8";
        ASSERT_EQ(runCommand("sox -n -r " + std::to_string(rate) + " -c 1 -b 8 -e unsigned " + shellQuoted(in) +
                             " synth 0.3 sine 300-2000 gain -2 2>/dev/null"),
                  0);
        // The reference is sox's own decoding of the same file to headerless unsigned bytes, so
        // the two sample lists can be compared directly.
        ASSERT_EQ(runCommand("sox " + shellQuoted(in) + " -t u8 " + shellQuoted(raw)), 0);
        // read takes a name relative to the folder, so the folder's path and the separator after
        // it are cut off.
        const Wave w = convert(folder.read(in.substr(folder.path().string().size() + 1)));
        ASSERT_TRUE(w.ok) << rate;
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 8);
        EXPECT_EQ(w.blockAlign, 1);
        // The expected rate is asked of soxi and not taken from the loop, since the rate byte of a
        // type 1 block can express just 1000000 / (256 - n). 11025 Hz would need a divisor of
        // about 90.7, so the file holds a neighbouring rate.
        EXPECT_EQ(w.rate, uint32_t(std::atoi(commandOutput("soxi -r " + shellQuoted(in)).c_str()))) << rate;
        EXPECT_EQ(w.byteRate, w.rate);
        EXPECT_EQ(w.samples, folder.read(raw.substr(folder.path().string().size() + 1))) << rate;
    }
}

// sox marks 16-bit sound with codec 4, which the converter does not take; the same block with
// codec 0 is read as 16-bit samples and matches sox's own decoding.
TEST_F(SoxVoc, sixteenBitType9FromSox) {
    ASSERT_EQ(runCommand("sox -n -r 22050 -c 1 -b 16 " + shellQuoted(folder.file("b.voc")) + " synth 0.2 sine 700 2>/dev/null"),
              0);
    ASSERT_EQ(runCommand("sox " + shellQuoted(folder.file("b.voc")) + " -t s16 -L " + shellQuoted(folder.file("b.s16"))), 0);
    auto bytes = folder.read("b.voc");
    ASSERT_GT(bytes.size(), 40u);
    ASSERT_EQ(bytes[26], 9);
    // The codec lies at byte 36: 26 for the file header, 4 for the block's type and length, then 6
    // for rate, bits and channels.
    ASSERT_EQ(EntryReader(bytes.data(), bytes.size()).u16At(26 + 4 + 6), 4u);
    // Two lines are expected: one for the block that is passed over, one because no sound is left
    // at the end.
    std::string log = captureLog([&] { EXPECT_FALSE(convert(bytes).ok); });
    EXPECT_NE(log.find("[VO] VOC unsupported codec 4 in type 9 block\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[VO] VOC file contained no playable audio data\n"), std::string::npos) << log;

    // Clearing the low byte is enough, as the codec was just read as 4 and its high byte is
    // therefore zero. The samples are untouched, so sox's decoding from before still applies.
    bytes[26 + 4 + 6] = 0;
    const Wave w = convert(bytes);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.rate, 22050u);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.blockAlign, 2);
    EXPECT_EQ(w.byteRate, 44100u);
    EXPECT_EQ(w.samples, folder.read("b.s16"));
}

TEST(VocToWav, firstSoundBlockFixesTheFormat) {
    // The first body byte gives the rate: 0x9C is 156, and 1000000 / (256 - 156) = 10000. The
    // second is the codec, and the samples start at the third.
    const Wave w = convert(voc({block(1, {0x9C, 0, 10, 20, 30})}));
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.rate, 10000u);
    EXPECT_EQ(w.bits, 8);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.blockAlign, 1);
    EXPECT_EQ(w.byteRate, 10000u);
    EXPECT_EQ(w.samples, (std::vector<uint8_t>{10, 20, 30}));
}

TEST(VocToWav, laterBlocksOnlyAddSamples) {
    // 0x83 is 131 and means 1000000 / 125 = 8000 Hz. In "other rate later" those samples are
    // appended as they are and the rate stays 10000. In "short bodies skipped" the one-byte type 1
    // body sets no format, or the rate would be 10000. The terminator is a single zero byte
    // without a length, and the block after it is not read.
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> blocks;
        uint32_t rate;
        std::vector<uint8_t> samples;
    } cases[] = {
        {"continuations", {block(1, {0x9C, 0, 1, 2}), block(2, {3, 4}), block(2, {5})}, 10000, {1, 2, 3, 4, 5}},
        {"other rate later", {block(1, {0x9C, 0, 1}), block(1, {0x83, 0, 2, 3})}, 10000, {1, 2, 3}},
        {"type 9 then type 1", {type9(16000, 8, 1, 0, {7, 8}), block(1, {0x9C, 0, 9})}, 16000, {7, 8, 9}},
        {"silence, text, repeats skipped",
         {block(3, {10, 0, 0x9C}), block(5, {'h', 'i', 0}), block(6, {2, 0}), block(1, {0x9C, 0, 1}), block(7, {}),
          block(8, {0, 0, 0, 0})},
         10000,
         {1}},
        {"continuation before the format", {block(2, {6}), block(1, {0x9C, 0, 1})}, 10000, {6, 1}},
        {"short bodies skipped", {block(1, {0x9C}), type9(8000, 8, 1, 0, {}), block(1, {0x83, 0, 4})}, 8000, {4}},
        {"terminator ends the parse", {block(1, {0x9C, 0, 1}), {0}, block(2, {9})}, 10000, {1}},
    };
    for (const Case& c : cases) {
        const Wave w = convert(voc(c.blocks));
        ASSERT_TRUE(w.ok) << c.name;
        EXPECT_EQ(w.rate, c.rate) << c.name;
        EXPECT_EQ(w.samples, c.samples) << c.name;
    }
}

TEST(VocToWav, truncatedBlockKeepsWhatCameBefore) {
    auto bytes = voc({block(1, {0x9C, 0, 1, 2}), block(2, {3, 4, 5}, +10)});
    std::string log;
    Wave w;
    log = captureLog([&] { w = convert(bytes); });
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.samples, (std::vector<uint8_t>{1, 2}));
    // The offset is that of the block's type byte: 26 for the header plus 4 + 4 for the first
    // block. The block claims 13 bytes and has 3, and those 3 are dropped and not added in part.
    EXPECT_EQ(log, "[VO] VOC block type 2 truncated at offset 34\n");
}

TEST(VocToWav, refusesWhatHoldsNoSound) {
    // The log is compared as a whole, so a missing or an extra line fails. A data offset that does
    // not fit is refused without any message, unlike a file that was parsed and held no sound.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* log;
    } cases[] = {
        {"header only", voc({}), "[VO] VOC file contained no playable audio data\n"},
        {"codec in type 1", voc({block(1, {0x9C, 4, 1, 2})}),
         "[VO] VOC unsupported codec 4 in type 1 block\n[VO] VOC file contained no playable audio data\n"},
        {"format without samples", voc({block(1, {0x9C, 0})}), "[VO] VOC file contained no playable audio data\n"},
        {"samples without format", voc({block(2, {1, 2})}), "[VO] VOC file contained no playable audio data\n"},
        {"data offset below 26", voc({block(1, {0x9C, 0, 1})}, 25), ""},
        {"data offset past the end", voc({}, 27), ""},
    };
    for (const Case& c : cases) {
        std::string log = captureLog([&] { EXPECT_FALSE(convert(c.bytes).ok) << c.name; });
        EXPECT_EQ(log, c.log) << c.name;
    }
    auto bytes = voc({block(1, {0x9C, 0, 1})});
    bytes[0] = 'c';
    EXPECT_FALSE(convert(bytes).ok);
    EXPECT_FALSE(convert(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 25)).ok);
    // Both outputs start with values other than null and zero, so the checks below show that the
    // refusal itself resets them.
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    size_t size = 5;
    EXPECT_FALSE(convertVocToWav(nullptr, 100, &out, &size));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(convertVocToWav(bytes.data(), bytes.size(), nullptr, &size));
}

// What the converter writes is read by the mixer's own loader.
TEST(VocToWav, resultLoadsIntoTheMixer) {
    uint8_t* out = nullptr;
    size_t size = 0;
    auto bytes = voc({block(1, {0x83, 0, 0, 128, 255, 64})});
    ASSERT_TRUE(convertVocToWav(bytes.data(), bytes.size(), &out, &size));
    mixer::Wav wav;
    EXPECT_TRUE(wav.loadMem(out, size));
    // The buffer is freed before the values are read, so rate and frame count have to come from
    // wav itself. Four 8-bit mono samples make four frames.
    std::free(out);
    EXPECT_EQ(wav.baseSampleRate, 8000.0f);
    EXPECT_EQ(wav.frameCount(), 4u);
}

} // namespace
