// The method-1 decoder against the test encoder, with Info-ZIP unzip as the independent judge of
// the encoder's streams.
#include "data/data.h"
#include "data/implodeDecoder.h"
#include "explodeReference.h"
#include "support/implodeEncoder.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

std::vector<uint8_t> textLike(size_t size, uint32_t seed) {
    static const char* words[] = {"room ", "camera ", "actor ", "the ", "floor ", "life ", "track ", "body\n"};
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        const char* w = words[rng() % 8];
        while (*w && out.size() < size)
            out.push_back(uint8_t(*w++));
    }
    return out;
}

std::vector<uint8_t> noise(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(size);
    for (auto& b : out)
        b = uint8_t(rng());
    return out;
}

// Runs of one byte (long matches) between stretches of noise, and repeats far back in the window.
std::vector<uint8_t> runsAndRepeats(size_t size) {
    std::vector<uint8_t> out = noise(3000, 7);
    while (out.size() < size) {
        out.insert(out.end(), 700, uint8_t(out.size()));
        std::vector<uint8_t> back(out.end() - 2500, out.end() - 1800);
        out.insert(out.end(), back.begin(), back.end());
        std::vector<uint8_t> n = noise(500, uint32_t(out.size()));
        out.insert(out.end(), n.begin(), n.end());
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> explode(const std::vector<uint8_t>& packed, size_t size, uint8_t info, uint32_t* delivered = nullptr) {
    std::vector<uint8_t> out(size, 0xAA);
    const uint32_t count = explodePakEntry(packed.data(), out.data(), uint32_t(packed.size()), uint32_t(size), info);
    if (delivered)
        *delivered = count;
    return out;
}

// Bits least significant first, as the stream holds them.
struct StreamBits {
    std::vector<uint8_t> bytes;
    size_t count = 0;
    void put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++count) {
            if (count % 8 == 0)
                bytes.push_back(0);
            bytes.back() |= uint8_t(((value >> i) & 1) << (count % 8));
        }
    }
};

// What Info-ZIP unzip makes of the stream wrapped as a ZIP method-6 entry.
std::vector<uint8_t> unzipDecodes(const std::vector<uint8_t>& packed, const std::vector<uint8_t>& original, uint8_t info) {
    ScratchFolder folder;
    folder.write("t.zip", zipWithImplodedEntry("entry.bin", packed, original, info));
    const std::string out = commandOutput("unzip -p " + shellQuoted(folder.file("t.zip")) + " entry.bin 2>/dev/null");
    return {out.begin(), out.end()};
}

// Our decoder, and unzip when it is installed, both give back `expected` from the packed stream.
void expectBothDecode(const std::vector<uint8_t>& packed, const std::vector<uint8_t>& expected, uint8_t info) {
    static const bool haveUnzip = haveTool("unzip");
    uint32_t delivered = 0;
    EXPECT_EQ(explode(packed, expected.size(), info, &delivered), expected);
    EXPECT_EQ(delivered, expected.size());
    if (haveUnzip)
        EXPECT_EQ(unzipDecodes(packed, expected, info), expected);
    else
        EXPECT_FALSE(toolsRequired()) << "unzip missing";
}

ImplodeToken literal(uint8_t b) {
    ImplodeToken t;
    t.byte = b;
    return t;
}
ImplodeToken match(int distance, int length) {
    ImplodeToken t;
    t.literal = false;
    t.distance = distance;
    t.length = length;
    return t;
}

struct StreamCase {
    const char* what;
    std::vector<uint8_t> data;
};

} // namespace

TEST(ImplodeDecoder, DecodesWhatUnzipDecodesForEveryDictionaryAndTreeChoice) {
    const std::vector<StreamCase> cases = {
        {"text", textLike(40000, 1)},
        {"noise", noise(5000, 2)},
        {"runs and far repeats", runsAndRepeats(30000)},
        {"one byte", {42}},
    };
    for (uint8_t info : {0, 2, 4, 6}) {
        for (const StreamCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " info " + std::to_string(info));
            expectBothDecode(implode(c.data, info), c.data, info);
        }
    }
}

TEST(ImplodeDecoder, LongestMatchesAndDistancesBeforeTheStart) {
    for (uint8_t info : {0, 2, 4, 6}) {
        SCOPED_TRACE("info " + std::to_string(info));
        const int minMatch = (info & 4) ? 3 : 2;
        const int longest = minMatch + 63 + 255; // 320 or 321
        const int farthest = (info & 2) ? 8192 : 4096;
        const std::vector<ImplodeToken> tokens = {
            match(100, 10), // all before the start: zeros
            literal('A'),
            literal('B'),
            match(1, longest),
            match(2, minMatch),
            match(300, 50), // partly before the start
            match(longest, longest),
            literal('z'),
            match(farthest, 40),
            match(3, minMatch + 62),
            match(1, minMatch + 63), // length code 63 with extra bits 0
        };
        const std::vector<uint8_t> expected = expandTokens(tokens);
        ASSERT_EQ(expected.size(), size_t(10 + 2 + longest + minMatch + 50 + longest + 1 + 40 + minMatch + 62 + minMatch + 63));
        EXPECT_EQ(std::count(expected.begin(), expected.begin() + 10, 0), 10);
        expectBothDecode(implodeTokens(tokens, info), expected, info);
    }
}

TEST(ImplodeDecoder, CopiesEveryNearDistanceAndLengthUpToTheLastByte) {
    // Matches from 1 to 40 bytes back, of lengths around the word sizes that the decoder copies in
    // one go, the last of them ending on the output's last byte.
    for (uint8_t info : {0, 6}) {
        SCOPED_TRACE("info " + std::to_string(info));
        const int minMatch = (info & 4) ? 3 : 2;
        std::vector<ImplodeToken> tokens;
        for (int i = 0; i < 40; ++i)
            tokens.push_back(literal(uint8_t('a' + i % 26)));
        for (int distance = 1; distance <= 40; ++distance)
            for (int length : {minMatch, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, minMatch + 63 + 255}) {
                tokens.push_back(match(distance, length));
                tokens.push_back(literal(uint8_t(distance * 7 + length)));
            }
        tokens.push_back(match(13, 20));
        const std::vector<uint8_t> expected = expandTokens(tokens);
        expectBothDecode(implodeTokens(tokens, info), expected, info);
    }
}

TEST(ImplodeDecoder, FillsTheOutputExactlyWhenTheStreamHoldsMore) {
    const std::vector<uint8_t> data = textLike(5000, 3);
    const std::vector<uint8_t> packed = implode(data, 6);
    for (size_t size : {size_t(1), size_t(777), size_t(4999)}) {
        std::vector<uint8_t> out(size + 16, 0xAA);
        EXPECT_EQ(explodePakEntry(packed.data(), out.data(), uint32_t(packed.size()), uint32_t(size), 6), size);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + long(size), data.begin()));
        EXPECT_EQ(std::count(out.begin() + long(size), out.end(), 0xAA), 16) << "nothing written past the output";
    }
}

// A stream that ends early reads on as zero bits until the entry is whole, as the games' decoder
// does; trees that form no prefix code decode nothing, and a bit pattern that is no code keeps only
// the whole 32 KB blocks before it. The python decoder written from the format is the judge.
TEST(ImplodeDecoder, StreamsThatEndEarlyDecodeOnWithZeroBits) {
    if (!haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "python3 missing";
    const std::vector<uint8_t> data = textLike(6000, 4);
    const std::vector<uint8_t> packed = implode(data, 4), packedBig = implode(data, 2);
    auto cut = [](const std::vector<uint8_t>& stream, size_t length) {
        return std::vector<uint8_t>(stream.begin(), stream.begin() + long(length));
    };
    std::vector<uint8_t> overfull = packed;
    overfull[1] = 0x00; // first literal lengths become 1 bit each: more codes than a prefix code can hold
    // No literal tree; length and distance trees of one 1-bit code each, so that zero bits are no
    // code: 33 000 literals, then the stream ends.
    StreamBits literals;
    for (int tree = 0; tree < 2; ++tree)
        literals.put(0, 16);
    for (int i = 0; i < 33000; ++i) {
        literals.put(1, 1);
        literals.put(uint32_t(i * 7 + i / 256), 8);
    }
    struct Damage {
        const char* what;
        std::vector<uint8_t> stream;
        size_t size;
        uint8_t info;
        uint32_t delivered; // what the decoder says reached the output
    };
    const std::vector<Damage> cases = {
        {"whole", packed, data.size(), 4, uint32_t(data.size())},
        {"empty", {}, 10, 4, 0},
        {"cut inside the literal tree", cut(packed, 3), 3000, 4, 0},
        {"cut in half", cut(packed, packed.size() / 2), data.size(), 4, uint32_t(data.size())},
        {"cut near its end, 8 KB dictionary", cut(packedBig, packedBig.size() - 3), data.size(), 2, uint32_t(data.size())},
        {"wants twice what the stream holds", packed, data.size() * 2, 4, uint32_t(data.size() * 2)},
        {"over-subscribed tree", overfull, data.size(), 4, 0},
        {"description past the tree", {0x00, 0xF0, 0x00}, 10, 4, 0},
        {"no code after the stream", literals.bytes, 40000, 0, 32768},
    };
    std::vector<ExplodeJob> jobs;
    for (const Damage& d : cases)
        jobs.push_back({d.stream, d.size, d.info});
    const std::vector<std::vector<uint8_t>> reference = explodeByReference(jobs);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Damage& d = cases[i];
        SCOPED_TRACE(d.what);
        uint32_t delivered = 0;
        std::vector<uint8_t> out = explode(d.stream, d.size, d.info, &delivered);
        EXPECT_EQ(delivered, d.delivered);
        std::fill(out.begin() + long(std::min<size_t>(delivered, out.size())), out.end(), 0);
        EXPECT_TRUE(out == reference[i]);
    }
}

TEST(ImplodeDecoder, DecodesOnSeveralThreadsAtOnce) {
    const std::vector<uint8_t> a = textLike(60000, 5), b = runsAndRepeats(60000);
    const std::vector<uint8_t> pa = implode(a, 6), pb = implode(b, 0);
    bool same[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            bool all = true;
            for (int k = 0; k < 5; ++k)
                all = all && (t % 2 ? explode(pa, a.size(), 6) == a : explode(pb, b.size(), 0) == b);
            same[t] = all;
        });
    for (auto& th : threads)
        th.join();
    for (bool s : same)
        EXPECT_TRUE(s);
}
